// The reference cloud-function backend: serves the app's account and exercise-record functions.
#include <iostream>

#include "server/CloudCli.h"

int main(int argc, char** argv) { return server::CloudCli::Run(argc, argv, std::cout, std::cerr); }
