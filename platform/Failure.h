// Why a file could not be opened, read or written, as a value: callers ask
// it what happened (missing, no regular file, ...) and make its words only
// where they show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orven {

class Failure {
  public:
    enum class Kind : uint8_t {
        kSystem,  // a system call failed: error() says why
        kNotRegularFile,  // something other than a regular file at the name
        kSymbolicLink,  // a symbolic link at a name that is written, not followed
        kHardLink,  // a log file with other names too
        kFolder,  // a folder at a name that is written
        kAnotherUsersFile,  // another user's file at a name that is written
        kNameTooLong,  // a path longer than a socket's name may be
        kNoProcessFiles,  // /proc is not there to reopen a descriptor through
        kLocksOnlyForWriters,  // flock refused through a read-only descriptor
        kKeepsBeingReplaced,  // a name replaced as often as it was tried
        kNoHardLinks,  // a file system that makes no hard links
    };
    // The step of a write whose system call failed; its words lead.
    enum class Step : uint8_t { kNone, kCreateBeside, kKeepMode, kRename, kWrite };

    static Failure System(int error, Step step = Step::kNone) {
        return Failure(Kind::kSystem, step, error, 0);
    }
    static Failure Of(Kind kind) { return Failure(kind, Step::kNone, 0, 0); }
    static Failure AnotherUsersFile(unsigned owner) {
        return Failure(Kind::kAnotherUsersFile, Step::kNone, 0, owner);
    }

    Kind kind() const { return kind_; }
    // The errno of a failed system call, else 0.
    int error() const { return error_; }
    // Nothing at the name (or at a folder on its way).
    bool Missing() const;
    bool NotRegularFile() const { return kind_ == Kind::kNotRegularFile; }
    // What the status lines and messages say of it.
    std::string Words() const;

  private:
    Failure(Kind kind, Step step, int error, unsigned owner)
        : kind_(kind), step_(step), error_(error), owner_(owner) {}
    Kind kind_;
    Step step_;
    int error_;
    unsigned owner_;  // of kAnotherUsersFile
};

// A misuse of a Result (its value asked of a failure, its failure asked of a
// success) is a fault of the caller: the line names it and the process
// aborts, in every build, so it never reads what is not there.
[[noreturn]] void ResultMisused(const char* what);

// A value, or the Failure that kept it from being made. It is never dropped
// unlooked at.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : held_(std::move(value)) {}
    Result(Failure failure) : held_(std::move(failure)) {}
    explicit operator bool() const { return held_.index() == 0; }
    T& operator*() { return *Value(); }
    const T& operator*() const { return *Value(); }
    T* operator->() { return Value(); }
    const T* operator->() const { return Value(); }
    T value_or(T other) const { return *this ? **this : std::move(other); }
    // Only for a result without its value.
    const Failure& failure() const {
        const Failure* f = std::get_if<Failure>(&held_);
        if (!f) ResultMisused("the failure of a result that holds its value");
        return *f;
    }

  private:
    T* Value() {
        T* v = std::get_if<T>(&held_);
        if (!v) ResultMisused("the value of a result that holds a failure");
        return v;
    }
    const T* Value() const { return const_cast<Result*>(this)->Value(); }
    std::variant<T, Failure> held_;
};

// Done, or the Failure that kept it from being done. It is never dropped
// unlooked at.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}
    explicit operator bool() const { return !failure_; }
    // Only for a result that was not done.
    const Failure& failure() const {
        if (!failure_) ResultMisused("the failure of a result that was done");
        return *failure_;
    }

  private:
    std::optional<Failure> failure_;
};

}  // namespace orven
