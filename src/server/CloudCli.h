#pragma once
// Command line of brevantix-cloud: serve (the default) and the operator subcommands.
#include <ostream>

namespace server {

class CloudCli {
 public:
  // Returns the process exit code: 0 done, 1 a runtime failure, 2 and up a usage error.
  static int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
};

}  // namespace server
