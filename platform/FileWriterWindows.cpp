// The one writer on Windows: a temporary file in the destination's folder,
// FlushFileBuffers, then MoveFileExW over the destination in one rename.
#include "platform/FileWriter.h"

#include "platform/FileReader.h"
#include "platform/FolderHandle.h"
#include "platform/LongPath.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

namespace {

// The attributes a file keeps across a replacement, as permission bits do
// on Linux: a hidden save stays hidden.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                                  | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Removes what killed writes left in folder: files named as temporaryName
// names them that no handle holds. A write under way holds its file without
// sharing, so that its delete fails and the file stays.
void RemoveLeftoversIn(const QString &folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileW(LongPath(folder + QStringLiteral("/.korvane-*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    static const QRegularExpression temporary(QStringLiteral("^\\.korvane-[a-z0-9]{8}$"));
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0
            && temporary.match(name).hasMatch())
            ::DeleteFileW(LongPath(folder + u'/' + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

HANDLE HandleOf(int fd)
{
    return fd >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE handle, const char *data, qint64 size)
{
    while (size > 0) {
        DWORD n = 0;
        if (!::WriteFile(handle, data, DWORD(std::min<qint64>(size, qint64(1) << 30)), &n, nullptr)
            || n == 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Attributes at a path itself, or nothing when nothing is there.
DWORD AttributesAt(const QString &path)
{
    return ::GetFileAttributesW(LongPath(path).c_str());
}

} // namespace

// The file being made: its descriptor and its whole path (the folder is
// named by its path on Windows; nothing is held open).
struct FileWriter::System {
    int fd = -1;
    QString temporaryPath;

    ~System()
    {
        if (fd >= 0)
            ::_close(fd);
        if (!temporaryPath.isEmpty()) {
            const std::wstring name = LongPath(temporaryPath);
            ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(name.c_str());
        }
    }
};

FileWriter::FileWriter(QString destination)
    : destination_(std::move(destination)), name_(nameIn(destination_))
{}

FileWriter::FileWriter(const FolderHandle &folder, const QString &name)
    : destination_(folder.PathOf(name)), folder_(&folder), name_(QFile::encodeName(name))
{}

FileWriter::~FileWriter() = default;

void FileWriter::discard()
{
    system_.reset();
}

bool FileWriter::Open()
{
    discard();
    failure_ = Failure::None;
    error_ = SystemError();
    if (destination_.isEmpty())
        return fail(Failure::Create, SystemError(ENOENT));
    const FileIdentity existing = IdentityAt(destination_);
    if (existing.kind == FileIdentity::Kind::Folder)
        return fail(Failure::Create, SystemError(EISDIR));
    const QString folder = QFileInfo(destination_).absolutePath();
    system_ = std::make_unique<System>();
    System &s = *system_;

    // A kill leaves the file being made behind: the next write to the
    // folder removes it.
    RemoveLeftoversIn(folder);
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_SUCCESS;
    SystemError error;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        const QString name = folder + QLatin1Char('/') + QString::fromLatin1(temporaryName());
        // No sharing: nobody else writes or renames it while it is being made.
        handle = ::CreateFileW(LongPath(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr);
        code = ::GetLastError();
        error = SystemError::Last();
        if (handle != INVALID_HANDLE_VALUE)
            s.temporaryPath = name;
        else if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return fail(code == ERROR_ACCESS_DENIED ? Failure::FolderRefused : Failure::Create, error);
    s.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (s.fd < 0) {
        ::CloseHandle(handle);
        return fail(Failure::Create, SystemError(errno));
    }
    return true;
}

bool FileWriter::Write(const char *data, qint64 size)
{
    if (!system_ || system_->fd < 0)
        return false;
    if (!WriteAll(HandleOf(system_->fd), data, size))
        return fail(Failure::Write, SystemError::Last());
    return true;
}

FileIdentity FileWriter::Identity() const
{
    return IdentityOfHandle(system_ ? system_->fd : -1);
}

bool FileWriter::SetExtendedAttribute(const char *, const QByteArray &)
{
    // No records on Windows (see ExtendedAttributeAt).
    return false;
}

bool FileWriter::Commit()
{
    if (!system_ || system_->fd < 0)
        return false;
    System &s = *system_;
    if (!::FlushFileBuffers(HandleOf(s.fd)))
        return fail(Failure::Write, SystemError::Last());
    const int fd = s.fd;
    s.fd = -1;
    if (::_close(fd) != 0)
        return fail(Failure::Write, SystemError(errno));

    // The attributes the new file takes: those of the named file, else of
    // the file being replaced; read-only never, as a file the program
    // writes must stay writable to it.
    const QString reference = fixedMode_ >= 0        ? QString()
                              : !modeFrom_.isEmpty() ? modeFrom_
                                                     : destination_;
    DWORD kept = reference.isEmpty() ? INVALID_FILE_ATTRIBUTES : AttributesAt(reference);
    kept = kept == INVALID_FILE_ATTRIBUTES ? 0 : (kept & kKeptAttributes);
    const std::wstring temporary = LongPath(s.temporaryPath);
    if (!::SetFileAttributesW(temporary.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
        return fail(Failure::Write, SystemError::Last());

    // A read-only file at the destination is replaced as a rename replaces
    // it on Linux: the flag is taken off first and put back on failure.
    const std::wstring target = LongPath(destination_);
    const DWORD before = AttributesAt(destination_);
    const bool readOnly = before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_READONLY)
                          && !(before & FILE_ATTRIBUTE_DIRECTORY);
    // A file open anywhere cannot be renamed over: the program's own
    // readers of it let go first. The last look at the name comes after
    // that, by path: another file there now is a change on disk, never
    // something to write over unasked.
    FileReader::LetGoOf(IdentityAt(destination_));
    if (expected_ && !IdentityAt(destination_).SameFileAs(*expected_))
        return fail(Failure::Changed, SystemError());
    if (readOnly && !::SetFileAttributesW(target.c_str(), before & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        return fail(Failure::Write, SystemError::Last());
    // One rename: a reparse point at the destination is replaced itself,
    // never written through; the new file keeps the folder's security.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const SystemError error = SystemError::Last();
        if (readOnly)
            ::SetFileAttributesW(target.c_str(), before);
        return fail(Failure::Write, error);
    }
    s.temporaryPath.clear();
    return true;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const QString &destination, const QByteArray &bytes,
                                                 SystemError *error)
{
    SystemError ignored;
    SystemError &reason = error != nullptr ? *error : ignored;
    reason = SystemError();
    // Opened without sharing below: the program's own readers let go first.
    FileReader::LetGoOf(IdentityAt(destination));
    const HANDLE handle = ::CreateFileW(LongPath(destination).c_str(), GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = SystemError::Last();
        return Failure::Create;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
        || ::GetFileType(handle) != FILE_TYPE_DISK) {
        reason = SystemError::Last();
        ::CloseHandle(handle);
        return Failure::Create;
    }
    // Room for the whole new content first: a disk too full for it fails
    // here, before a single old byte is overwritten. Where the allocation
    // cannot be asked for, the file is made its new length (NTFS allocates
    // that room); the old bytes stay as they are either way.
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    LARGE_INTEGER end{};
    end.QuadPart = bytes.size();
    if (bytes.size() > size) {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize.QuadPart = bytes.size();
        const bool reserved =
            ::SetFileInformationByHandle(handle, FileAllocationInfo, &room, sizeof room)
            || (::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle));
        LARGE_INTEGER start{};
        if (!reserved || !::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
            reason = SystemError::Last();
            ::CloseHandle(handle);
            return Failure::NoRoom;
        }
    }
    const bool written = WriteAll(handle, bytes.constData(), bytes.size())
                         && ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)
                         && ::SetEndOfFile(handle) && ::FlushFileBuffers(handle);
    if (!written)
        reason = SystemError::Last();
    if (!::CloseHandle(handle) && written) {
        reason = SystemError::Last();
        return Failure::Write;
    }
    return written ? Failure::None : Failure::Write;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const FolderHandle &folder, const QString &name,
                                                 const std::optional<FileIdentity> &expected,
                                                 const QByteArray &bytes, SystemError *error)
{
    if (error != nullptr)
        *error = SystemError();
    if (!folder.IsOpen() || name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
        if (error != nullptr)
            *error = SystemError(ENOENT);
        return Failure::Create;
    }
    const QString path = folder.Path() + u'/' + name;
    // Written only into the very file that was checked and kept.
    if (expected && !IdentityAt(path).SameFileAs(*expected))
        return Failure::Changed;
    return OverwriteInPlace(path, bytes, error);
}
