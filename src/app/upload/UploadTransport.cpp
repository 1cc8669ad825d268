/*
 * Posts an upload body through the cloud function client, with the origin from the scene's
 * settings before the path.
 */
#include "app/upload/UploadTransport.h"

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"

engine::Routine CloudUploadTransport::Post(std::string path, std::string body, Done done) {
  return CloudFunRequest::CallCloudFunction(CloudFunUrl::CloudOrigin(CloudFunUrl::SettingsOf(scene_)) + path,
                                            std::move(body), std::move(done));
}
