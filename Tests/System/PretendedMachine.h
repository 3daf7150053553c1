#pragma once

#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Machine/SystemRoot.h"

namespace zv::test {

/// A folder that stands for the root of "proc", "sys" and "etc" for as long as it lives.
class PretendedMachine : public ScratchFolder {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;

  explicit PretendedMachine(const Files& files = {}) {
    for (const auto& [name, content] : files) write(name, content);
  }

 private:
  struct Root : SystemRoot {
    explicit Root(std::filesystem::path folder) : folder(std::move(folder)) {}
    std::filesystem::path path() const override { return folder; }

    std::filesystem::path folder;
  };

  ScopedService<SystemRoot> _scope{make<Root>(path())};
};

}  // namespace zv::test
