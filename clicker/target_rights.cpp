#include "clicker/target_rights.h"

#include "runtime/system_functions.h"

namespace clicker {
namespace {

// A process or token handle closed when the look-up is done with it.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != nullptr) sys::CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE* Receive() { return &handle_; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// What a token says of its rights; a part that could not be read is never compared.
struct Rights {
  bool integrityRead = false;
  DWORD integrity = 0;  // the label's RID: 0x2000 medium, 0x3000 high, ...
  bool elevationRead = false;
  TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
};

// An integrity label is a SID of one sub-authority, its level; room for the longest SID.
union IntegrityLabel {
  TOKEN_MANDATORY_LABEL label;
  unsigned char bytes[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
};

Rights RightsOf(HANDLE process) {
  Rights rights;
  OwnedHandle token;
  if (!sys::OpenProcessToken(process, TOKEN_QUERY, token.Receive())) return rights;
  DWORD size = 0;
  IntegrityLabel label{};
  if (sys::GetTokenInformation(token.Get(), TokenIntegrityLevel, &label, sizeof label, &size)) {
    const PSID sid = label.label.Label.Sid;
    const UCHAR count = *sys::GetSidSubAuthorityCount(sid);
    if (count > 0) {
      rights.integrity = *sys::GetSidSubAuthority(sid, count - 1u);
      rights.integrityRead = true;
    }
  }
  TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
  if (sys::GetTokenInformation(token.Get(), TokenElevationType, &elevation, sizeof elevation, &size)) {
    rights.elevation = elevation;
    rights.elevationRead = true;
  }
  return rights;
}

}  // namespace

bool HasHigherRights(HWND target) {
  DWORD processId = 0;
  sys::GetWindowThreadProcessId(target, &processId);
  if (processId == 0) return false;
  // The least a process grants: enough for its token's rights, even from a lower level.
  const OwnedHandle process(sys::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (process.Get() == nullptr) return false;
  const Rights theirs = RightsOf(process.Get());
  const Rights ours = RightsOf(sys::GetCurrentProcess());
  if (theirs.integrityRead && ours.integrityRead && theirs.integrity > ours.integrity) return true;
  // Under one user, an administrator's elevated program beside this one's limited token:
  // on Windows the levels differ too; where they read alike, the token types still tell.
  return theirs.elevationRead && ours.elevationRead && theirs.elevation == TokenElevationTypeFull &&
         ours.elevation == TokenElevationTypeLimited;
}

}  // namespace clicker
