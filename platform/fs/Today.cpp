// SPDX-License-Identifier: MIT
#include "platform/fs/Today.h"

#include <ctime>

namespace fs {

Date Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace fs
