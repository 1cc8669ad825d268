/*
 * Gives each test a newly prepared database, a storage opened on it and a server using that
 * storage, with the engine as test parameter. Suites derive from the fixture and are instantiated
 * through the macro at the end.
 */
#pragma once
// Runs a test suite once per storage engine against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestServer.h"
#include "server/Storage.h"

namespace servertest {

class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    std::string whyNot;
    url = FreshDatabase(GetParam(), dbDir, whyNot);
    // An empty url means the engine is unavailable, which skips the test instead of failing it.
    if (url.empty()) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
    storage = server::Storage::Open(url, 8);
    server = std::make_unique<TestServer>(*storage, Settings());
  }
  void TearDown() override {
    // The server works on a reference to the storage, so it has to go first.
    server.reset();
    storage.reset();
  }
  virtual server::ServiceSettings Settings() const { return FastSettings(); }

  TempDir dbDir;
  std::string url;
  std::unique_ptr<server::Storage> storage;
  std::unique_ptr<TestServer> server;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); }

#define BX_ENGINE_SUITE(Suite)                                                                                      \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(::servertest::Engine::Sqlite,                           \
                                                             ::servertest::Engine::Postgres),                        \
                           ::servertest::EngineParamName)

}  // namespace servertest
