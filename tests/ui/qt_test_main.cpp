// One QApplication for all window tests. It is made when the tests run, not when they are listed, so the
// test discovery at build time needs no display at all.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <memory>

#include "support/temp_folder.h"

namespace {

class QtApplication : public ::testing::Environment {
 public:
  QtApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  // Without a runtime folder of the session's, Qt makes one in the temporary folder and leaves it there;
  // the tests' own goes with them, and the programs they start inherit it.
  void SetUp() override {
    if (getenv("XDG_RUNTIME_DIR") == nullptr) {
      runtime_folder_ = std::make_unique<copier::test::TempFolder>();
      setenv("XDG_RUNTIME_DIR", runtime_folder_->OsChild("").c_str(), 1);
    }
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    application_.reset();
    if (runtime_folder_) unsetenv("XDG_RUNTIME_DIR");
    runtime_folder_.reset();
  }

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<copier::test::TempFolder> runtime_folder_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new QtApplication(argc, argv));
  return RUN_ALL_TESTS();
}
