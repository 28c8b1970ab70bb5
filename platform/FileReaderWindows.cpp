// A regular file read piece by piece on Windows, never through a reparse point.
#include "platform/FileReader.h"

#include "platform/FolderHandle.h"
#include "platform/LongPath.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <vector>

namespace {

// The readers holding a file, for LetGoOf (everything runs on one thread).
std::vector<FileReader *> &OpenReaders()
{
    static std::vector<FileReader *> readers;
    return readers;
}

// Closes the reader's fd, which stops it holding the file.
void LetGo(FileReader *reader, int &fd)
{
    if (fd < 0)
        return;
    ::_close(fd);
    fd = -1;
    auto &readers = OpenReaders();
    readers.erase(std::remove(readers.begin(), readers.end(), reader), readers.end());
}

} // namespace

FileReader::FileReader(const QString &path)
{
    if (path.isEmpty())
        return;
    const HANDLE handle =
        ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return;
    }
    identity_ = IdentityOfHandle(fd);
    if (identity_.kind != FileIdentity::Kind::Regular) {
        ::_close(fd);
        identity_ = FileIdentity();
        return;
    }
    fd_ = fd;
    OpenReaders().push_back(this);
}

FileReader::FileReader(const FolderHandle &folder, const QString &name)
    : FileReader(folder.IsOpen() && !name.contains(u'/') && !name.contains(u'\\')
                     ? folder.Path() + u'/' + name
                     : QString())
{}

FileReader::~FileReader()
{
    LetGo(this, fd_);
}

void FileReader::LetGoOf(const FileIdentity &file)
{
    if (file.kind != FileIdentity::Kind::Regular)
        return;
    // A copy: LetGo changes the list.
    const std::vector<FileReader *> readers = OpenReaders();
    for (FileReader *reader : readers) {
        if (reader->identity_.SameFileAs(file)) {
            LetGo(reader, reader->fd_);
            reader->letGo_ = true;
        }
    }
}

qint64 FileReader::Read(char *data, qint64 size)
{
    if (fd_ < 0)
        return atEnd_ ? 0 : -1;
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    qint64 got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!::ReadFile(handle, data + got, DWORD(std::min<qint64>(size - got, qint64(1) << 30)), &n,
                        nullptr))
            return -1;
        if (n == 0) {
            atEnd_ = got == 0;
            break;
        }
        got += n;
    }
    done_ += got;
    // Read to its end, the file is let go at once: a file open anywhere
    // cannot be renamed over on Windows (and under Wine), and the writer
    // that replaces it next looks at its identity again itself.
    if (atEnd_)
        LetGo(this, fd_);
    return got;
}
