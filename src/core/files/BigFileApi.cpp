// Flat function layer over CBigFile: each call takes the archive object first.
#include <new>

#include "core/files/BigFile.h"

namespace Vorngen {

// Forwards calls to the archive object and gives a null object a fixed answer instead of
// dereferencing it. That answer is 0 for int calls, -1 for size and position, and nullptr for
// pointer getters other than the error texts. Creation returns null when memory for the object
// itself runs out; a non-null result belongs to the caller until BigFileDestroy. Output parameters
// stay unwritten when the object is null.
CBigFile* BigFileCreate() { return new (std::nothrow) CBigFile(kBigFileDefaultHandles); }
// Deleting null does nothing, so the result of a failed creation may be passed here.
void BigFileDestroy(CBigFile* file) { delete file; }
int BigFileInit(CBigFile* file, int version) { return file ? file->Init(version) : 0; }
int BigFileOpenArchive(CBigFile* file, const char* path, int flags) {
  return file ? file->OpenArchiveFile(path, flags) : 0;
}
int BigFileCloseArchive(CBigFile* file) { return file ? file->CloseArchiveFile() : 0; }
int BigFileCheckArchive(CBigFile* file, const char* path) {
  return file ? file->CheckArchiveFile(path) : 0;
}
// With a null object *handle keeps its old value, so test the result before using it.
int BigFileOpenBinary(CBigFile* file, const char* path, int* handle) {
  return file ? file->Open(path, handle, kBigFileBinary) : 0;
}
int BigFileOpenText(CBigFile* file, const char* path, int* handle) {
  return file ? file->Open(path, handle, kBigFileText) : 0;
}
int BigFileRead(CBigFile* file, int handle, void* buffer, uint32_t count, int* countRead) {
  return file ? file->Read(handle, buffer, count, countRead) : 0;
}
// A null object gives 0, the same as "not at the end", so a read loop must also stop when
// BigFileRead returns 0.
int BigFileIsEof(CBigFile* file, int handle) { return file ? file->IsEof(handle) : 0; }
// -1 keeps a null object apart from an empty file, whose size is 0.
int BigFileGetSize(CBigFile* file, int handle) { return file ? file->GetSize(handle) : -1; }
int BigFileSeek(CBigFile* file, int handle, int offset, int origin) {
  return file ? file->Seek(handle, offset, origin) : 0;
}
int BigFileTell(CBigFile* file, int handle) { return file ? file->Tell(handle) : -1; }
int BigFileClose(CBigFile* file, int handle) { return file ? file->Close(handle) : 0; }
void BigFileSetUseArchive(CBigFile* file, int on) {
  if (file) file->SetUseArchive(on);
}
void BigFileSetDiskFirst(CBigFile* file, int on) {
  if (file) file->SetDiskFirst(on);
}
void BigFileSetProgress(CBigFile* file, BigFileProgressCallback callback, int step) {
  if (file) file->SetProgressCallback(callback, step);
}
int BigFileSetLogFile(CBigFile* file, const char* path) {
  return file ? file->SetLogFile(path) : 0;
}
FILE* BigFileGetArchiveFile(CBigFile* file) { return file ? file->GetArchiveFile() : nullptr; }
// The text lives in the object's own string, so copy it if it must outlast the object. With no
// archive open the result is null even for a valid object.
const char* BigFileGetArchiveName(CBigFile* file) {
  return file ? file->GetArchiveName() : nullptr;
}
const char* BigFileGetBanner(CBigFile* file) { return file ? file->GetBanner() : nullptr; }
int BigFileIsArchiveOpen(CBigFile* file) { return file && file->IsArchiveOpen() ? 1 : 0; }
// The 0 for a null object differs from BF_ERR_NONE (-5000), though BigFileGetLastErrorText uses
// the text of BF_ERR_NONE in that case.
int BigFileGetErrorCode(CBigFile* file) { return file ? file->GetErrorCode() : 0; }
int BigFileGetErrorDetail(CBigFile* file) { return file ? file->GetErrorDetail() : 0; }
// The lookup is static and needs only the two codes, so a null object still gets a text.
const char* BigFileGetErrorText(CBigFile*, int code, int detail) {
  return CBigFileBase::GetErrorText(code, detail);
}
const char* BigFileGetLastErrorText(CBigFile* file) {
  return file ? file->GetLastErrorText() : CBigFileBase::GetErrorText(BF_ERR_NONE, 0);
}
int BigFileFindFirst(CBigFile* file, BigFileFindData* find) {
  return file ? file->FindFirstEntry(find) : 0;
}
int BigFileFindNext(CBigFile* file, BigFileFindData* find) {
  return file ? file->FindNextEntry(find) : 0;
}
int BigFilePushDir(CBigFile* file) { return file ? file->PushDirectory() : 0; }
int BigFilePopDir(CBigFile* file) { return file ? file->PopDirectory() : 0; }
int BigFileDropDir(CBigFile* file) { return file ? file->DropDirectory() : 0; }
int BigFileChangeDir(CBigFile* file, const char* path) {
  return file ? file->ChangeDirectory(path) : 0;
}
int BigFileEnterDir(CBigFile* file, const char* name) {
  return file ? file->EnterDirectory(name) : 0;
}
int BigFileCheckPointer(CBigFile* file, const void* pointer, int ignored) {
  return file ? file->CheckPointer(pointer, ignored) : 0;
}

}  // namespace Vorngen
