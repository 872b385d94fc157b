// The main of every test program that needs a QApplication (fonts, widgets, windows): on the
// offscreen platform unless the caller names one (the real-window tests name xcb).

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
