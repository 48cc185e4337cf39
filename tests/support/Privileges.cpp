#include "support/Privileges.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace pixtest {

namespace {

constexpr uint32_t kAccessOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool ChangeEffectiveOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    if (on) {
        data[0].effective |= kAccessOverrides & data[0].permitted;
    } else {
        data[0].effective &= ~kAccessOverrides;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FileAccessChecked::FileAccessChecked() {
    if (::geteuid() != 0) {
        return;
    }
    active_ = ChangeEffectiveOverrides(false);
    restore_ = active_;
}

FileAccessChecked::~FileAccessChecked() {
    if (restore_) {
        ChangeEffectiveOverrides(true);
    }
}

bool DropFileAccessOverridesForGood() {
    if (::geteuid() != 0) {
        return true;
    }
    // Out of the bounding set, a program run next does not get them back;
    // out of the effective set, this process loses them now.
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0 &&
           ChangeEffectiveOverrides(false);
}

}  // namespace pixtest
