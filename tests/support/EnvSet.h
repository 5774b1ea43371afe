// SPDX-License-Identifier: MIT
// An environment variable set for one scope, and put back as it was when the scope ends.
#pragma once

#include <cstdlib>
#include <string>

class CEnvSet {
public:
    CEnvSet(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_bHad = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~CEnvSet() {
        if (m_bHad) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    CEnvSet(const CEnvSet&) = delete;
    CEnvSet& operator=(const CEnvSet&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_bHad = false;
};
