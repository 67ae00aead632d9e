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
bool Failed(QString *error) {
    *error = qt_error_string(int(GetLastError()));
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

NativeFile::Created NativeFile::create(const QString &path, QString *error) {
    m_path = path;
    const HANDLE handle = CreateFileW(Native(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *error = qt_error_string(int(code));
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Created::Taken : Created::Failed;
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    m_hold = m_handle;
    return Created::Yes;
}

bool NativeFile::write(const char *data, qint64 length, QString *error) {
    qint64 done = 0;
    while (done < length) {
        const DWORD chunk = DWORD(qMin<qint64>(length - done, 1 << 30));
        DWORD count = 0;
        if (!WriteFile(Handle(m_handle), data + done, chunk, &count, nullptr))
            return Failed(error);
        if (count == 0) {
            SetLastError(ERROR_DISK_FULL);
            return Failed(error);
        }
        done += count;
    }
    return true;
}

bool NativeFile::seek(qint64 position, QString *error) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(Handle(m_handle), to, nullptr, FILE_BEGIN) || Failed(error);
}

qint64 NativeFile::size() const {
    LARGE_INTEGER size;
    return m_handle != -1 && GetFileSizeEx(Handle(m_handle), &size) ? qint64(size.QuadPart) : 0;
}

bool NativeFile::keepPermissions(quint32 permissions, QString *error) {
    // The folder's access rules pass to the new file as to any; the attributes are the target's.
    return SetFileAttributesW(Native(m_path).c_str(),
                              permissions ? DWORD(permissions) : FILE_ATTRIBUTE_NORMAL) ||
           Failed(error);
}

bool NativeFile::sync(QString *error) {
    // The handle stays open: it holds the file until the rename.
    return FlushFileBuffers(Handle(m_handle)) || Failed(error);
}

bool NativeFile::replace(const QString &target, QString *error) {
    closeAll();
    return MoveFileExW(Native(m_path).c_str(), Native(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           Failed(error);
}

NativeFile::Placed NativeFile::placeNew(const QString &target, QString *error) {
    closeAll();
    // Without MOVEFILE_REPLACE_EXISTING the rename fails when the name is taken, in one step.
    if (MoveFileExW(Native(m_path).c_str(), Native(target).c_str(), MOVEFILE_WRITE_THROUGH))
        return Placed::Yes;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Placed::Existed;
    *error = qt_error_string(int(code));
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
