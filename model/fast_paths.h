#pragma once
// Every shortcut the reading and the document take for speed (a row cut on
// its blanks alone, the same date as the row before, a plain clock time, a
// search of the whole buffer at once, the plain rows of a VOTable scanned
// apart from the XML reader, the values copied as they stand) has the
// plain way beside it, which gives the same result. With the shortcuts
// off, everything goes the plain way: a test reads every file the project
// holds both ways and demands the same documents, messages and warnings,
// and the converter's --reference does the same for any file. The vector
// kernels' own plain loops are built with EPH_SCALAR (model/simd.h).

namespace eph {

namespace detail {
inline bool fastPaths = true;
}

inline bool FastPaths() { return detail::fastPaths; }

// Turns the shortcuts off (or on again) for the whole process, which reads
// on one thread.
inline void SetFastPaths(bool on) { detail::fastPaths = on; }

// The shortcuts off while it lives, as they were after.
class ReferencePaths {
public:
    ReferencePaths() : m_was(FastPaths()) { SetFastPaths(false); }
    ~ReferencePaths() { SetFastPaths(m_was); }
    ReferencePaths(const ReferencePaths&) = delete;
    ReferencePaths& operator=(const ReferencePaths&) = delete;

private:
    bool m_was;
};

}  // namespace eph
