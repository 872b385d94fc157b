// The window-host tests of this folder need a QApplication; they draw offscreen.

#include <QApplication>
#include <gtest/gtest.h>

#include "runtime/qt/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rt::qt::installFontSubstitutes();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
