// The framework's file base as far as the internet files need it: reading,
// seeking by origin, length and closing.
#pragma once

#include "base/types.h"

class CFile {
public:
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile() = default;

    virtual UINT Read(void* buffer, UINT count) = 0;
    virtual ULONGLONG Seek(LONGLONG offset, UINT from) = 0;
    virtual ULONGLONG GetLength() const = 0;
    virtual void Close() = 0;

    ULONGLONG SeekToEnd() { return Seek(0, CFile::end); }
    void SeekToBegin() { Seek(0, CFile::begin); }
};
