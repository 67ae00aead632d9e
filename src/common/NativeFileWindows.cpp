#include "common/NativeFile.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

// A temporary is held by its own handle, opened without FILE_SHARE_DELETE, from its creation to its
// rename: another write's clean-up cannot delete it meanwhile, and one that nobody holds is deleted.

namespace {

std::wstring Native(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE Handle(qintptr handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The reason GetLastError() gives, and false.
bool Failed(QString *reason) {
    *reason = qt_error_string(int(GetLastError()));
    return false;
}

} // namespace

NativeFile::~NativeFile() {
    closeAll();
}

void NativeFile::closeAll() {
    if (m_handle != -1)
        CloseHandle(Handle(m_handle));
    m_handle = -1;
    m_hold = -1;
}

NativeFile::Created NativeFile::create(const QString &path, QString *reason) {
    m_path = path;
    const HANDLE handle = CreateFileW(Native(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *reason = qt_error_string(int(error));
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Created::Taken : Created::Failed;
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    m_hold = m_handle;
    return Created::Yes;
}

bool NativeFile::write(const char *data, qint64 length, QString *reason) {
    qint64 done = 0;
    while (done < length) {
        const DWORD chunk = DWORD(qMin<qint64>(length - done, 1 << 30));
        DWORD count = 0;
        if (!WriteFile(Handle(m_handle), data + done, chunk, &count, nullptr))
            return Failed(reason);
        if (count == 0) {
            SetLastError(ERROR_DISK_FULL);
            return Failed(reason);
        }
        done += count;
    }
    return true;
}

bool NativeFile::seek(qint64 position, QString *reason) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(Handle(m_handle), to, nullptr, FILE_BEGIN) || Failed(reason);
}

qint64 NativeFile::size() const {
    LARGE_INTEGER size;
    return m_handle != -1 && GetFileSizeEx(Handle(m_handle), &size) ? qint64(size.QuadPart) : 0;
}

bool NativeFile::keepPermissions(quint32 permissions, QString *reason) {
    // The folder's access rules pass to the new file as to any; the attributes are the target's.
    return SetFileAttributesW(Native(m_path).c_str(),
                              permissions ? DWORD(permissions) : FILE_ATTRIBUTE_NORMAL) ||
           Failed(reason);
}

bool NativeFile::sync(QString *reason) {
    // The handle stays open: it holds the file until the rename.
    return FlushFileBuffers(Handle(m_handle)) || Failed(reason);
}

bool NativeFile::replace(const QString &target, QString *reason) {
    closeAll();
    return MoveFileExW(Native(m_path).c_str(), Native(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           Failed(reason);
}

NativeFile::Placed NativeFile::placeNew(const QString &target, QString *reason) {
    closeAll();
    // Without MOVEFILE_REPLACE_EXISTING the rename fails when the name is taken, in one step.
    if (MoveFileExW(Native(m_path).c_str(), Native(target).c_str(), MOVEFILE_WRITE_THROUGH))
        return Placed::Yes;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Placed::Existed;
    *reason = qt_error_string(int(error));
    return Placed::Failed;
}

void NativeFile::remove() {
    closeAll();
    if (!m_path.isEmpty())
        DeleteFileW(Native(m_path).c_str());
}

TargetState ExaminedTarget(const QString &target) {
    TargetState state;
    const DWORD attributes = GetFileAttributesW(Native(target).c_str());
    state.exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!state.exists)
        return state;
    // A replacement keeps the target's attributes but for those the system sets itself.
    state.permissions =
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    // Like a program that overwrites in place, refuse a file the user may not change, and a folder.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        state.refusal = qt_error_string(ERROR_ACCESS_DENIED);
    return state;
}

void RemoveIfStale(const QString &path) {
    // Fails with a sharing violation while a running write holds the file.
    const DWORD attributes = GetFileAttributesW(Native(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        DeleteFileW(Native(path).c_str());
}

QString SystemResolvedFolder(const QString &folder) {
    return QFileInfo(folder).canonicalFilePath();
}

bool LinkTarget(const QString &path, QString *target) {
    // Qt gives the target as an absolute path, which the caller takes as it takes any absolute target.
    const QFileInfo info(path);
    if (!info.isSymLink())
        return false;
    *target = info.symLinkTarget();
    return !target->isEmpty();
}
