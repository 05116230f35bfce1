/*
 * Maps internet error codes to short English texts and copies them into caller buffers for the
 * framework's exception classes. Exceptions are raised as heap objects that the catcher frees with
 * Delete. Both GetErrorMessage versions work the same way: they clear the help context, return
 * FALSE for a null or zero-length buffer, then copy at most max_chars - 1 characters and add the
 * terminator.
 */
#include "net/internet_exception.h"

#include "net/inet_types.h"

#include <cwchar>

namespace tv {

// Codes without a case of their own, including unknown values, fall to the generic default text,
// so the result is never null.
const wchar_t* internet_error_text(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_TIMEOUT:
        return L"The operation timed out";
    case ERROR_INTERNET_INVALID_URL:
        return L"The URL is invalid";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return L"The URL scheme could not be recognized or is not supported";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return L"The server name could not be resolved";
    case ERROR_INTERNET_INVALID_OPERATION:
        return L"The operation is not valid for this request";
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE:
        return L"The request is not in a state for this operation";
    case ERROR_INTERNET_CANNOT_CONNECT:
        return L"The attempt to connect to the server failed";
    case ERROR_INTERNET_CONNECTION_ABORTED:
        return L"The connection with the server was ended before the transfer completed";
    case ERROR_INTERNET_CONNECTION_RESET:
        return L"The connection with the server was reset";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return L"The server response could not be parsed";
    case ERROR_HTTP_REDIRECT_FAILED:
        return L"The redirection failed";
    default:
        return L"An internet error occurred";
    }
}

} // namespace tv

BOOL CException::GetErrorMessage(LPWSTR buffer, UINT max_chars, UINT* help_context) const {
    if (help_context) {
        *help_context = 0;
    }
    if (!buffer || max_chars == 0) {
        return FALSE;
    }
    std::wcsncpy(buffer, L"An unknown error occurred", max_chars - 1);
    // wcsncpy leaves the text unterminated when it is max_chars - 1 characters or longer, so the
    // terminator is always written here; with max_chars 1 the buffer holds only the terminator.
    buffer[max_chars - 1] = 0;
    return TRUE;
}

BOOL CInternetException::GetErrorMessage(LPWSTR buffer, UINT max_chars, UINT* help_context) const {
    if (help_context) {
        *help_context = 0;
    }
    if (!buffer || max_chars == 0) {
        return FALSE;
    }
    std::wcsncpy(buffer, tv::internet_error_text(m_dwError), max_chars - 1);
    buffer[max_chars - 1] = 0;
    return TRUE;
}

void AfxThrowInternetException(DWORD_PTR context, DWORD error) {
    // Thrown by pointer, so catch sites must catch CInternetException* and call Delete on it.
    throw new CInternetException(error, context);
}
