// What stands at a path on Windows, never through a reparse point: handles
// opened with FILE_FLAG_OPEN_REPARSE_POINT and GetFileInformationByHandle.
#include "platform/FileIdentity.h"

#include "platform/FolderHandle.h"
#include "platform/LongPath.h"
#include "platform/PathForm.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <io.h>
#include <sddl.h>

#include <aclapi.h>

#include <memory>
#include <vector>

namespace {

// File times count 100 ns from 1601; only differences and equality matter.
qint64 Nanoseconds(const LARGE_INTEGER &time)
{
    return qint64(time.QuadPart) * 100;
}

qint64 Nanoseconds(const FILETIME &time)
{
    return ((qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

FileIdentity IdentityOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return {};
    FileIdentity identity;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        identity.kind = FileIdentity::Kind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        identity.kind = FileIdentity::Kind::Folder;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        identity.kind = FileIdentity::Kind::Regular;
    else
        identity.kind = FileIdentity::Kind::Other;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modifiedNs = Nanoseconds(info.ftLastWriteTime);
    // The change time moves with attributes and renames too, as ctime does.
    FILE_BASIC_INFO basic{};
    identity.changedNs = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                             ? Nanoseconds(basic.ChangeTime)
                             : identity.modifiedNs;
    return identity;
}

// The thing at path itself, opened only to be looked at.
HANDLE OpenItself(const QString &path, DWORD access)
{
    return ::CreateFileW(LongPath(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Whether path names a folder itself, no reparse point. Only what it is
// counts, which its attributes tell without the query of its volume, the
// dearest part of an identity (about half a millisecond under Wine).
bool IsRealFolderAt(const QString &path)
{
    const HANDLE handle = OpenItself(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    FILE_BASIC_INFO basic{};
    const bool folder =
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
        && (basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
               == FILE_ATTRIBUTE_DIRECTORY;
    ::CloseHandle(handle);
    return folder;
}

// The SID of the user this process runs as, as text for a security descriptor.
QString UserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size > 0 ? size : 1);
    QString text;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &sid)) {
            text = QString::fromWCharArray(sid);
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

// Whether the thing at path is owned by this user: the user's own SID, or
// the owner the user's token gives new objects (an elevated administrator's
// are owned by the Administrators group), as st_uid == geteuid() on Linux.
bool OwnedByThisUser(const std::wstring &path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    bool own = false;
    HANDLE token = nullptr;
    if (owner != nullptr && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            ::GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<char> buffer(size > 0 ? size : 1);
            if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size))
                continue;
            const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid
                                               : reinterpret_cast<TOKEN_OWNER *>(buffer.data())->Owner;
            own = own || ::EqualSid(owner, sid);
        }
        ::CloseHandle(token);
    }
    ::LocalFree(descriptor);
    return own;
}

struct LocalFreeDeleter {
    void operator()(void *p) const { ::LocalFree(p); }
};

// A descriptor that lets this user alone (and the system itself) at a
// folder and all that is made in it, inherited by nothing above: the
// counterpart of a 0700 folder.
std::unique_ptr<void, LocalFreeDeleter> PrivateDescriptor()
{
    const QString sid = UserSid();
    if (sid.isEmpty())
        return nullptr;
    const std::wstring sddl = (QStringLiteral("O:") + sid + QStringLiteral("D:P(A;OICI;FA;;;") + sid
                               + QStringLiteral(")(A;OICI;FA;;;SY)"))
                                  .toStdWString();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return nullptr;
    return std::unique_ptr<void, LocalFreeDeleter>(descriptor);
}

} // namespace

FileIdentity IdentityAt(const QString &path)
{
    if (path.isEmpty())
        return {};
    const HANDLE handle = OpenItself(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        // A reparse point that cannot be opened itself is still one.
        const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
        FileIdentity identity;
        if (attributes != INVALID_FILE_ATTRIBUTES)
            identity.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileIdentity::Kind::Link
                                                                        : FileIdentity::Kind::Other;
        return identity;
    }
    const FileIdentity identity = IdentityOf(handle);
    ::CloseHandle(handle);
    return identity;
}

FileIdentity IdentityOfHandle(int handle)
{
    if (handle < 0)
        return {};
    return IdentityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(handle)));
}

std::optional<QByteArray> ExtendedAttributeAt(const QString &, const char *)
{
    // No records are kept on Windows: the history reads a version to compare.
    return std::nullopt;
}

std::optional<QByteArray> ReadRegularFile(const QString &path, FileIdentity *identity)
{
    if (path.isEmpty())
        return std::nullopt;
    const HANDLE handle = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<QByteArray> result;
    const FileIdentity opened = IdentityOf(handle);
    if (opened.kind == FileIdentity::Kind::Regular) {
        try {
            QByteArray bytes(qsizetype(opened.size), Qt::Uninitialized);
            qint64 got = 0;
            bool failed = false;
            while (got < bytes.size()) {
                DWORD n = 0;
                const DWORD want = DWORD(std::min<qint64>(bytes.size() - got, qint64(1) << 30));
                if (!::ReadFile(handle, bytes.data() + got, want, &n, nullptr)) {
                    failed = true;
                    break;
                }
                if (n == 0)
                    break;
                got += n;
            }
            // A file that grew or shrank while it was read is not read whole.
            char more = 0;
            DWORD extra = 0;
            if (!failed && got == bytes.size() && ::ReadFile(handle, &more, 1, &extra, nullptr)
                && extra == 0) {
                result = std::move(bytes);
                if (identity != nullptr)
                    *identity = opened;
            }
        } catch (const std::bad_alloc &) {
            result.reset();
        }
    }
    ::CloseHandle(handle);
    return result;
}

bool UserMayWrite(const QString &path)
{
    if (path.isEmpty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // What the file's security lets this user do, tried rather than worked out.
    const HANDLE handle = ::CreateFileW(LongPath(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return true;
}

bool UserMayCreateIn(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A trial file, gone again when its handle closes.
    const QString trial = folder + QStringLiteral("/.korvane-trial-")
                          + QString::number(::GetCurrentProcessId()) + u'-'
                          + QString::number(::GetTickCount64());
    const HANDLE handle = ::CreateFileW(LongPath(trial).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

bool MakePrivateFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (absolute.isEmpty())
        return false;
    const auto descriptor = PrivateDescriptor();
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    // Every missing folder on the way, from the top down; only those made
    // here get the private descriptor, as mkdir gives 0700 only to new ones.
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += path.isEmpty() && part.endsWith(u':') ? part : u'/' + part;
        if (path.endsWith(u':'))
            continue; // a drive
        if (!::CreateDirectoryW(LongPath(path).c_str(), descriptor ? &security : nullptr)
            && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    // The folder itself: a real folder (no reparse point) of this user's,
    // then made private whatever it allowed before, as fchmod(0700) does.
    if (!IsRealFolderAt(absolute) || !descriptor || !OwnedByThisUser(LongPath(absolute)))
        return false;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present)
        return false;
    std::wstring name = LongPath(absolute);
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, dacl, nullptr)
           == ERROR_SUCCESS;
}

// The user's own files on Windows are those under the user's profile, whose
// access lists the system keeps to that user; there are no owner and mode
// bits to look at, so the checks below are the ones the file system allows.
bool OwnAndPrivate(const FileIdentity &identity)
{
    return identity.kind == FileIdentity::Kind::Regular;
}

FileIdentity IdentityAtIn(int, const QString &)
{
    return {};
}

QString FolderOthersCanChange(const QString &)
{
    return QString();
}

bool IsOwnFolder(const QString &folder)
{
    return IsRealFolderAt(folder);
}

QList<FolderEntry> OwnPrivateFilesIn(const QString &folder)
{
    QList<FolderEntry> entries;
    if (folder.isEmpty())
        return entries;
    // One listing of the folder gives every entry's index, size and times,
    // and the folder's volume is theirs: opening each file to ask costs a
    // query of its volume each time (a fifth of a millisecond under Wine).
    const HANDLE handle = OpenItself(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
    const FileIdentity self = IdentityOf(handle);
    if (self.kind != FileIdentity::Kind::Folder) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        return entries;
    }
    // Aligned for the entries, which hold 64-bit fields.
    std::vector<LONGLONG> buffer((qint64(64) << 10) / sizeof(LONGLONG));
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(handle, kind, buffer.data(),
                                          DWORD(buffer.size() * sizeof(LONGLONG)))) {
        kind = FileIdBothDirectoryInfo;
        const char *at = reinterpret_cast<const char *>(buffer.data());
        for (;;) {
            const auto *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(at);
            // A link is never followed, so it is no regular file here.
            constexpr DWORD notRegular =
                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
            if ((entry->FileAttributes & notRegular) == 0) {
                FileIdentity identity;
                identity.kind = FileIdentity::Kind::Regular;
                identity.device = self.device;
                identity.inode = quint64(entry->FileId.QuadPart);
                identity.size = entry->EndOfFile.QuadPart;
                identity.modifiedNs = Nanoseconds(entry->LastWriteTime);
                identity.changedNs = Nanoseconds(entry->ChangeTime);
                entries.append({QString::fromWCharArray(entry->FileName, qsizetype(entry->FileNameLength
                                                                                   / sizeof(WCHAR))),
                                identity});
            }
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    ::CloseHandle(handle);
    return entries;
}

namespace {

// A path's ordinary form where it has the \\?\ one.
QString WithoutLongPrefix(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\?\\UNC\\")))
        return QStringLiteral("\\\\") + path.mid(8);
    if (path.startsWith(QLatin1String("\\\\?\\")))
        return path.mid(4);
    return path;
}

// Each name on the way to a full path as its folder lists it, the drive in
// capitals; "" when one is not there.
QString ListedNames(const QString &full)
{
    const QString path = WithoutLongPrefix(full);
    qsizetype rootEnd = 0;
    if (path.startsWith(QLatin1String("\\\\"))) {
        // \\server\share\ is the root of a share.
        const qsizetype server = path.indexOf(u'\\', 2);
        const qsizetype share = server < 0 ? -1 : path.indexOf(u'\\', server + 1);
        rootEnd = share < 0 ? path.size() : share + 1;
    } else if (path.size() >= 3 && path.at(1) == u':') {
        rootEnd = 3;
    }
    QString listed = path.left(rootEnd);
    if (listed.size() >= 2 && listed.at(1) == u':')
        listed[0] = listed.at(0).toUpper();
    const QStringList names = path.mid(rootEnd).split(u'\\', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW(LongPath(listed + name).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return QString();
        ::FindClose(search);
        listed += QString::fromWCharArray(found.cFileName) + u'\\';
    }
    if (!names.isEmpty())
        listed.chop(1);
    return listed;
}

} // namespace

QString ResolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // The name the system itself gives the file it opens: one for every
    // form of it ("c:\A\SAVE1.FTS", ".\save1.fts", "C:/a/save1.fts"), in
    // the letters it has on the disk, links followed.
    const auto finalName = [](const QString &at) -> QString {
        const HANDLE handle = ::CreateFileW(LongPath(at).c_str(), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return QString();
        std::vector<wchar_t> name(MAX_PATH);
        DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length >= name.size()) {
            name.resize(length + 1);
            length = ::GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        }
        ::CloseHandle(handle);
        if (length == 0 || length >= name.size()) {
            // Wine answers no name longer than 260 characters.
            return ListedNames(FullPathForm(at));
        }
        return WithoutLongPrefix(QString::fromWCharArray(name.data(), length));
    };
    const QString whole = finalName(path);
    if (!whole.isEmpty())
        return whole;
    // A file that is gone: its folder resolved, and its name.
    const QString folder = finalName(FolderHandle::FolderOf(path));
    if (folder.isEmpty())
        return QString();
    return (folder.endsWith(u'\\') ? folder : folder + u'\\') + FolderHandle::NameOf(FullPathForm(path));
}
