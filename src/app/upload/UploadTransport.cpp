#include "app/upload/UploadTransport.h"

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"

UploadReply UploadTransport::FromText(const std::string& text) {
  UploadReply r;
  if (text == CloudFunRequest::kError) {
    r.error = text;
  } else if (text == CloudFunRequest::kRateLimited) {
    r.status = 429;
    r.error = "too many requests";
  } else {
    r.status = 200;
    r.complete = true;
    r.body = text;
  }
  return r;
}

engine::Routine UploadTransport::PostForReply(std::string path, std::string body, ReplyDone done) {
  return Post(std::move(path), std::move(body), [done = std::move(done)](const std::string& text) {
    if (done) done(FromText(text));
  });
}

engine::Routine CloudUploadTransport::Post(std::string path, std::string body, Done done) {
  return CloudFunRequest::CallCloudFunction(CloudFunUrl::CloudOrigin(CloudFunUrl::SettingsOf(scene_)) + path,
                                            std::move(body), std::move(done));
}

engine::Routine CloudUploadTransport::PostForReply(std::string path, std::string body, ReplyDone done) {
  return CloudFunRequest::PostJson(CloudFunUrl::CloudOrigin(CloudFunUrl::SettingsOf(scene_)) + path, std::move(body),
                                   [done = std::move(done)](const CloudFunRequest::PostReply& p) {
                                     if (!done) return;
                                     UploadReply r;
                                     r.status = p.status;
                                     r.complete = p.complete;
                                     r.body = p.body;
                                     r.error = p.error;
                                     r.retryAfter = p.retryAfter;
                                     done(r);
                                   });
}
