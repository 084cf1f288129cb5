/*
 * Picks an unprivileged user and runs a callback in a forked child under that user's ids, with the
 * exit status as the result. Under root the pick is tried out through the same runner before it is
 * reported.
 */
#include "OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

bool FindOrdinaryUser(OrdinaryUser* user) {
  if (geteuid() != 0) {
    user->uid = geteuid();
    user->gid = getegid();
    return true;
  }
  const passwd* nobody = getpwnam("nobody");
  if (!nobody || nobody->pw_uid == 0) {
    user->why = "running as root and there is no user \"nobody\" to drop to";
    return false;
  }
  user->uid = nobody->pw_uid;
  user->gid = nobody->pw_gid;
  // A trial drop, so a machine that forbids it skips instead of failing.
  if (RunAsOrdinaryUser(*user, [] { return 0; }) != 0) {
    user->why = "running as root and cannot drop to the user \"nobody\"";
    return false;
  }
  return true;
}

int RunAsOrdinaryUser(const OrdinaryUser& user, const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0) {
      // Groups and gid go first, since setuid gives up the right to change them.
      if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(125);
      if (geteuid() == 0) _exit(125);
    }
    _exit(body() & 0xFF);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  int result = WEXITSTATUS(status);
  // 125 marks a failed drop, so a body must not return it.
  return result == 125 ? -1 : result;
}
