// Permission tests must run as an ordinary user: root reads and writes any
// file whatever its mode. Under root the body runs in a child process that
// has dropped to the user "nobody"; otherwise in a child as the current user.
//
//   OrdinaryUser user;
//   if (!FindOrdinaryUser(&user)) GTEST_SKIP() << user.why;
//   chown("settings.ini", user.uid, user.gid);
//   EXPECT_EQ(RunAsOrdinaryUser(user, [] { InitUserdata(); return 0; }), 0);
//
// The body's result is the child's exit status; the parent checks the files.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

struct OrdinaryUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string why;  // why none can be had, when FindOrdinaryUser fails
};

// The user the body will run as: "nobody" under root, else the current user.
bool FindOrdinaryUser(OrdinaryUser* user);
// Runs body in a child process as that user and returns its result (0 to
// 255), or -1 when the child could not drop its rights or died from a signal.
// The child ends without running destructors or exit handlers, so scratch
// folders and test state of the parent are left as they are.
int RunAsOrdinaryUser(const OrdinaryUser& user, const std::function<int()>& body);
