#pragma once
// The outside services a scene uses; any left null gets a default of the scene's own.

namespace engine {

class Log;
class Prefs;
class AudioBackend;
class Shell;

struct SceneServices {
  Log* log = nullptr;            // default: a Log to stderr owned by the scene
  Prefs* prefs = nullptr;        // default: in-memory preferences
  AudioBackend* audio = nullptr; // default: silent
  Shell* shell = nullptr;        // default: a RecordingShell
};

}  // namespace engine
