#include "app/menus/BleProblem.h"

#include "app/language/UI_Language.h"

namespace {
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

BleProblem::Kind BleProblem::KindOf(const std::string& reason) {
  // The link's own reasons, in the order the link checks them.
  if (Has(reason, "system bus cannot be reached")) return Kind::NoBus;
  if (Has(reason, "bluetoothd is not running")) return Kind::NoDaemon;
  if (Has(reason, "permission denied")) return Kind::Permission;
  if (Has(reason, "no Bluetooth adapter")) return Kind::NoAdapter;
  if (Has(reason, "Bluetooth adapter") && Has(reason, " is off")) return Kind::AdapterOff;
  return Kind::Other;
}

std::string BleProblem::Explain(const std::string& reason) {
  switch (KindOf(reason)) {
    case Kind::NoBus: return UI_Language::BleNoBus;
    case Kind::NoDaemon: return UI_Language::BleNoDaemon;
    case Kind::Permission: return UI_Language::BlePermission;
    case Kind::NoAdapter: return UI_Language::BleNoAdapter;
    case Kind::AdapterOff: return UI_Language::BleAdapterOff;
    case Kind::Other: break;
  }
  return UI_Language::BleOther + reason;
}
