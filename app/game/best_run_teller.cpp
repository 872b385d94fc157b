#include "app/game/best_run_teller.h"

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "app/game/desktop_notifier.h"
#include "app/window_icon.h"
#include "runtime/qt/renderer.h"

namespace sorori {

namespace {

// What a box or a notification says above the line of standard error: the game's own
// words, in its language.
QString headline(const BestRunOutcome& outcome) {
  return std::visit(
      [](const auto& o) -> QString {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, NewBestRun>) {
          return QString::fromUtf8("ベストラン更新: %1 秒").arg(o.seconds);
        } else if constexpr (std::is_same_v<T, BestRunNotKept>) {
          return QString::fromUtf8("ベストランを保存できませんでした。");
        } else if constexpr (std::is_same_v<T, BestRunSetAside>) {
          return QString::fromUtf8("保存されていたベストランは使えないため、別の名前で残しました。");
        } else if constexpr (std::is_same_v<T, NoBestRunKept>) {
          return QString::fromUtf8("ベストランはまだありません。いつも通りに始めます。");
        } else if constexpr (std::is_same_v<T, BestRunUnusable>) {
          return QString::fromUtf8("保存されているベストランは使えません。いつも通りに始めます。");
        } else {
          return QString::fromUtf8("ベストランを保存する場所がありません。クリアしても記録は残りません。");
        }
      },
      outcome);
}

}  // namespace

BestRunTeller::BestRunTeller() : notifier_(std::make_unique<DesktopNotifier>()) {}

BestRunTeller::~BestRunTeller() = default;

void BestRunTeller::tell(const BestRunOutcome& outcome) {
  // Having no place to keep a best is said once, however many things find it out.
  if (std::holds_alternative<NoPlaceForBestRun>(outcome)) {
    if (toldNoPlace_) return;
    toldNoPlace_ = true;
  }
  std::fprintf(stderr, "sorori-maze: %s\n", lineOf(outcome).c_str());
  std::fflush(stderr);
  if (!ready_) {
    waiting_.push_back(outcome);
    return;
  }
  show(outcome, false);
}

void BestRunTeller::windowSystemReady() {
  ready_ = true;
  notifier_->connect();
  std::vector<BestRunOutcome> waiting;
  waiting.swap(waiting_);
  for (const BestRunOutcome& outcome : waiting) show(outcome, true);
}

void BestRunTeller::show(const BestRunOutcome& outcome, bool wait) {
  const QString line = QString::fromStdString(lineOf(outcome));
  if (std::holds_alternative<NewBestRun>(outcome)) {
    notifier_->notify(headline(outcome), line);
    return;
  }
  const auto made = [&](QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QString::fromUtf8("ソロリメイズ"),
                                             headline(outcome), QMessageBox::Ok, parent);
    box->setInformativeText(line);
    // The game's own icon, as its window wears it.
    box->setWindowIcon(QIcon(QPixmap::fromImage(rt::qt::pictureImage(windowIcon()))));
    return box;
  };
  if (wait) {
    // Before the game's window opens: the game starts once the player has read it.
    made(nullptr)->exec();
    return;
  }
  // Over the game, which goes on: the box answers the player's OK, not the handler that
  // told it, so it opens once that handler is done. Qt deletes it as it closes.
  QMessageBox* box = made(window_).release();
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  QTimer::singleShot(0, box, [box] { box->show(); });
}

}  // namespace sorori
