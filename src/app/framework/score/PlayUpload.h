#pragma once
// The one way a finished play is uploaded, for the end-of-game panels, the cadence save panels and the video
// screen's exit: the record is handed to the outbox first (so it is never lost), sent from a routine owned by the
// screen, and when it does not get through the user is told truthfully where it is.
#include <functional>
#include <string>

#include "app/upload/EmptyPlay.h"
#include "wire/CloudRecords.h"

namespace engine {
class Component;
class Scene;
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

// A game's record measured by the one empty-play rule (app/upload/EmptyPlay.h): its moves; the screen's own
// clock is not a play.
PlayTally TallyOf(const CloudSportData& gameRecord);

// The message every screen holding a play gets when the app quits (window closed, SIGTERM, the menu's exit).
inline constexpr const char* kQuitMessage = "OnAppQuit";
// What the app calls as it quits: every screen with a play not yet handed to the outbox keeps it there.
void KeepPlaysOnQuit(engine::Scene& scene);
// Keeps `record` in the outbox without sending it, unless `tally` is an empty play; `what` names the screen for
// the log. False when nothing was kept.
bool KeepOnQuit(engine::Component& anyInScene, const CloudSportData& record, const PlayTally& tally,
                const std::string& what);
// The record of the game tallies: the running sums, plus the current play when its panel has not added it yet.
CloudSportData TalliesRecord(engine::Component& anyInScene, bool withCurrentPlay);

}  // namespace score
