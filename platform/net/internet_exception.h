// The framework's exception objects. As in the framework they are thrown by
// pointer and the catcher deletes them:
//
//     catch (CInternetException* e) { e->Delete(); }
#pragma once

#include "base/types.h"

class CException {
public:
    CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
    virtual ~CException() = default;

    // Frees an exception that was thrown with `new`.
    void Delete() { delete this; }
    // Copies a short description into `buffer` (always terminated); the help
    // context is 0.
    virtual BOOL GetErrorMessage(LPWSTR buffer, UINT max_chars, UINT* help_context = nullptr) const;
};

class CInternetException : public CException {
public:
    explicit CInternetException(DWORD error, DWORD_PTR context = 1)
        : m_dwError(error), m_dwContext(context) {}
    BOOL GetErrorMessage(LPWSTR buffer, UINT max_chars,
                         UINT* help_context = nullptr) const override;

    DWORD m_dwError;
    DWORD_PTR m_dwContext;
};

// Throws `new CInternetException(error, context)`.
[[noreturn]] void AfxThrowInternetException(DWORD_PTR context, DWORD error);

namespace tv {
// A short English description of an internet error code.
const wchar_t* internet_error_text(DWORD error);
} // namespace tv
