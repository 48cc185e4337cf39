#pragma once

// What the window's saves do with a target file that exists already: they
// ask the user, file by file, whether to replace it, replace it and every
// later one, skip it or stop the save.

#include <functional>
#include <string>
#include <utility>

namespace iconexport {

enum class ReplaceAnswer { Replace, ReplaceAll, Skip, Cancel };

class ExistingTargets {
public:
    using Question = std::function<ReplaceAnswer(const std::string& target)>;

    explicit ExistingTargets(Question ask) : ask_(std::move(ask)) {}

    // Whether the save may write target: yes when no regular file of that
    // name is there (a folder, device, FIFO or symbolic link of that name is
    // left to the write, which refuses it: there is nothing to replace), or
    // after "replace" or an earlier "replace all"; no when the user skips it,
    // and for every target once the user cancelled.
    bool mayWrite(const std::string& target);
    bool cancelled() const { return cancelled_; }

private:
    Question ask_;
    bool replaceAll_ = false;
    bool cancelled_ = false;
};

// ExistingTargets::mayWrite, or yes for every target without one (the file is
// then replaced without a question).
bool MayWrite(ExistingTargets* existing, const std::string& target);

}  // namespace iconexport
