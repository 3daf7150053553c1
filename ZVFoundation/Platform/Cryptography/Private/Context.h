#pragma once

#include <optional>

#include "ZVFoundation/Platform/Cryptography/Private/Buffers.h"
#include "ZVFoundation/Platform/Cryptography/Private/Library.h"

namespace zv::crypto {

/// What a context handle stands for. A context serves one thread at a time, and fails by `Failure`.
class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  virtual ~Context() = default;
};

enum class Operation { encrypt, decrypt, digest, sign, verify };

/// A context that takes its input in pieces: `start`, any number of `update`s, then `finish`.
class StagedContext : public Context {
 public:
  void start(Operation operation) {
    _running.reset();
    begin(operation);
    _running = operation;
  }

  void update(Operation operation, Bytes input, Output& output) {
    require(_running == operation, CSSM_ERROR_INVALID_CONTEXT);
    if (!input.empty()) consume(input, output);
  }

  /// Only a verification reads `signature`.
  void finish(Operation operation, Output& output, Bytes signature = {}) {
    require(_running == operation, CSSM_ERROR_INVALID_CONTEXT);
    end(output, signature);
    _running.reset();
  }

  void runWhole(Operation operation, Bytes input, Output& output, Bytes signature = {}) {
    start(operation);
    update(operation, input, output);
    finish(operation, output, signature);
  }

 protected:
  bool isRunning(Operation operation) const { return _running == operation; }

 private:
  /// Fails for an operation that is not this context's.
  virtual void begin(Operation operation) = 0;
  virtual void consume(Bytes input, Output& output) = 0;
  virtual void end(Output& output, Bytes signature) = 0;

  std::optional<Operation> _running;
};

}  // namespace zv::crypto
