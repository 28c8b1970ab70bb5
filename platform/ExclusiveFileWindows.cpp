// A file opened for reading without sharing on Windows: a share mode that
// lets other readers in but no writer, for as long as it is open.
#include "platform/ExclusiveFile.h"

#include "platform/LongPath.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

bool ExclusiveFile::OpenForReading()
{
    Close();
    refusal_ = Refusal::None;
    error_ = SystemError();
    if (file_.fileName().isEmpty())
        return refuse(Refusal::Open, SystemError(ENOENT));
    // FILE_SHARE_READ only: fails while another process has the file open
    // for writing, and keeps every writer out while it is read.
    const HANDLE handle =
        ::CreateFileW(LongPath(file_.fileName()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        const SystemError error = SystemError::Last();
        // Windows refuses a folder as access denied: it is no regular file.
        const DWORD attributes = ::GetFileAttributesW(LongPath(file_.fileName()).c_str());
        if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return refuse(Refusal::NotRegular, SystemError(EISDIR));
        return refuse(code == ERROR_SHARING_VIOLATION ? Refusal::Held : Refusal::Open, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ::CloseHandle(handle);
        return refuse(Refusal::NotRegular, folder ? SystemError(EISDIR) : SystemError());
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return refuse(Refusal::Open, SystemError(errno));
    }
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        return refuse(Refusal::Open, SystemError());
    }
    return true;
}

void ExclusiveFile::Close()
{
    if (!file_.isOpen())
        return;
    // The share mode ends with the handle.
    file_.close();
}
