#pragma once
// The one way a finished play is uploaded, for the end-of-game panels, the cadence save panels and the video
// screen's exit: the record is handed to the outbox first (so it is never lost), sent from a routine owned by the
// screen, and when it does not get through the user is told truthfully where it is.
#include <functional>
#include <string>

#include "wire/CloudRecords.h"

namespace engine {
class Component;
}

namespace score {

enum class UploadOutcome { Delivered, KeptForLater, NotKept, SetAside, DeliveredElsewhere };

// What became of the play with this client id after its reply.
UploadOutcome OutcomeOf(engine::Component& anyInScene, const std::string& clientId);
// The notice that tells the user truthfully what became of it, in the selected language.
const std::string& NoticeText(engine::Component& anyInScene, const std::string& clientId, UploadOutcome outcome);
// Sends `record`; `done` gets the reply (or "Error") once, after the notice (if any) is placed beside `owner`.
// Returns the play's client id.
std::string UploadPlay(engine::Component& owner, const CloudSportData& record,
                       std::function<void(const std::string& reply, UploadOutcome outcome)> done);

}  // namespace score
