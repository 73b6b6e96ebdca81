// SPDX-License-Identifier: MIT
// Two QML windows and one widget window edit one card, kept in step by broadcasts that every
// SyncControl on the thread receives, whichever face it has. Run with --demo to play a short
// conversation and print what each window shows; --screenshot FILE also saves a picture of
// the three windows at the veto.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <memory>
#include <vector>

#include "CardWidget.h"

namespace {

// A QML card window: its properties and functions, called as a test or a script would.
class QmlCard {
 public:
  explicit QmlCard(std::unique_ptr<QObject> window) : m_window(std::move(window)) {}
  QQuickWindow* Window() const { return qobject_cast<QQuickWindow*>(m_window.get()); }
  QString Title() const { return Window()->title(); }
  QString Name() const { return m_window->property("cardName").toString(); }
  bool Unsaved() const { return m_window->property("unsaved").toBool(); }
  void SetUnsaved(bool unsaved) { m_window->setProperty("unsaved", unsaved); }
  void Edit(const QString& name, const QString& phone) {
    QMetaObject::invokeMethod(m_window.get(), "edit", Q_ARG(QString, name), Q_ARG(QString, phone));
  }

 private:
  std::unique_ptr<QObject> m_window;
};

// The three windows side by side, each under a bar with its title (offscreen windows have no
// frames).
bool SaveScreenshot(const QString& path, const std::vector<QImage>& shots,
                    const std::vector<QString>& titles) {
  constexpr int kBar = 24;
  constexpr int kGap = 12;
  int width = kGap;
  int height = 0;
  for (const QImage& shot : shots) {
    width += shot.width() + kGap;
    height = std::max(height, shot.height());
  }
  QImage picture(width, height + kBar + 2 * kGap, QImage::Format_RGB32);
  picture.fill(QColor(0x5a, 0x6e, 0x82));
  QPainter painter(&picture);
  int x = kGap;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    painter.fillRect(x, kGap, shots[i].width(), kBar, QColor(0xdd, 0xdd, 0xdd));
    painter.drawText(QRect(x, kGap, shots[i].width(), kBar), Qt::AlignCenter, titles[i]);
    painter.drawImage(x, kGap + kBar, shots[i]);
    x += shots[i].width() + kGap;
  }
  painter.end();
  return picture.save(path);
}

int Demo(QmlCard& a, QmlCard& b, CardWidget& c, const QString& screenshot) {
  QTextStream out(stdout);
  a.Edit(QStringLiteral("Ada Lovelace (draft)"), QStringLiteral("+44 20 7946 0001"));
  c.Edit(QStringLiteral("Ada King"), QStringLiteral("+44 20 7946 0999"));
  c.Sync();
  out << c.windowTitle() << ": " << c.Status() << "\n";
  const bool vetoed = a.Name() == QStringLiteral("Ada Lovelace (draft)") &&
                      b.Name() == QStringLiteral("Ada Lovelace");
  if (!screenshot.isEmpty()) {
    QApplication::processEvents();
    const bool saved = SaveScreenshot(
        screenshot, {a.Window()->grabWindow(), b.Window()->grabWindow(), c.grab().toImage()},
        {a.Title(), b.Title(), c.windowTitle()});
    out << (saved ? "saved " : "could not save ") << screenshot << "\n";
  }

  a.SetUnsaved(false);  // A gives up its draft
  c.Sync();
  out << c.windowTitle() << ": " << c.Status() << "\n";
  for (const QmlCard* card : {&a, &b}) {
    out << card->Title() << " shows: " << card->Name() << (card->Unsaved() ? " (unsaved)" : "")
        << "\n";
  }
  out << c.windowTitle() << " shows: " << c.Name() << (c.Unsaved() ? " (unsaved)" : "") << "\n";
  const bool inStep =
      a.Name() == c.Name() && b.Name() == c.Name() && !a.Unsaved() && !b.Unsaved() && !c.Unsaved();
  out << (vetoed && inStep ? "in step" : "NOT in step") << "\n";
  return vetoed && inStep ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The offscreen platform (tests, screenshots) has no OpenGL.
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }

  QQmlEngine engine;
#ifdef QML_FORM_IMPORT_PATH
  engine.addImportPath(QStringLiteral(QML_FORM_IMPORT_PATH));
#endif
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml-form/CardWindow.qml")));
  if (!component.isReady()) qFatal("%s", qPrintable(component.errorString()));
  const auto open = [&component](int handle, const QString& title, int x) {
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
        {{QStringLiteral("handle"), handle},
         {QStringLiteral("title"), title},
         {QStringLiteral("x"), x},
         {QStringLiteral("y"), 20},
         {QStringLiteral("cardName"), QStringLiteral("Ada Lovelace")},
         {QStringLiteral("cardPhone"), QStringLiteral("+44 20 7946 0001")}}));
    if (!window) qFatal("%s", qPrintable(component.errorString()));
    return QmlCard(std::move(window));
  };
  QmlCard a = open(1, QStringLiteral("Card A (QML)"), 20);
  QmlCard b = open(2, QStringLiteral("Card B (QML)"), 340);
  CardWidget c(3, QStringLiteral("Card C (widgets)"));
  c.move(660, 20);
  c.show();

  const QStringList args = app.arguments();
  const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
  if (shot >= 0 || args.contains(QStringLiteral("--demo"))) {
    return Demo(a, b, c, shot >= 0 && shot + 1 < args.size() ? args[shot + 1] : QString());
  }
  return app.exec();
}
