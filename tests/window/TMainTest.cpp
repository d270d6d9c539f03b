// The window driven as a user drives it: by mouse clicks and keys on its controls, found by name.
#include "AppPath.h"
#include "DesktopOpenerStandIn.h"
#include "ModalDialogs.h"
#include "QtTestMain.h"
#include "TMain.h"
#include "TestFiles.h"
#include "WorkFiles.h"
#include "pxcodec.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

const QStringList kKinds = {"BMP", "JPG", "JPEG", "WMF", "PNG"};
const QString kWebAddress = QStringLiteral("https://pixadoro.example.org/");

QString Text(const std::string &name) { return QString::fromStdString(name); }

// What a user leaves a hand-typed destination with, before looking whether it was replaced.
enum class Then { ChangeSource, TabOutOfSource, ShiftTabOutOfSource, SelectKind, TickDelete, TickFindOptimal };

// Where the Start tests send the picture.
enum class Destination { OtherFile, ExistingFile, MissingFolder, SourceItself };

// What a user gives Start beyond one click.
enum class Extra { DoubleClick, InputWhileConverting };

} // namespace

Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(Destination)
Q_DECLARE_METATYPE(Extra)

class TMainTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void startState();
  void layout_data();
  void layout();
  void kindList();
  void iconIsOurOwn16ColourIcon();
  void settingsCaptionStandsInTheFrame();
  void editBoxesAreNamedByTheirLabels();
  void scrollsWhenSmallerThanItsContents_data();
  void scrollsWhenSmallerThanItsContents();
  void cannotBeMaximised();

  void derivation_data();
  void derivation();
  void pastingANameIntoTheEmptySourceEnablesStart();
  void editBoxesTakeNamesOfAnyLength();
  void handTypedDestination_data();
  void handTypedDestination();
  void startEnabling_data();
  void startEnabling();
  void findOptimalDisablesTheKindList();

  void browseOffersTheSupportedFilesInTheProgramFolder();
  void browseAnswers_data();
  void browseAnswers();
  void browseLeavesNoCompletionListOpen();
  void aNameGivenAtStartUpFillsTheSourceBox();
  void droppingAFileFillsTheSourceBox_data();
  void droppingAFileFillsTheSourceBox();

  void tabOrder_data();
  void tabOrder();
  void ctrlTabSwitchesPages_data();
  void ctrlTabSwitchesPages();
  void ctrlTabToTheAboutPageShowsTheFocus();
  void enterAndEsc_data();
  void enterAndEsc();

  void helpAndWebLink_data();
  void helpAndWebLink();
  void helpRunsTheDesktopOpener_data();
  void helpRunsTheDesktopOpener();

  void convertsFromTheWindow();
  void startConvertsOncePerRequest_data();
  void startConvertsOncePerRequest();
  void convertsAPhotoIntoEachKind_data();
  void convertsAPhotoIntoEachKind();
  void findsTheOptimalFormat_data();
  void findsTheOptimalFormat();
  void deleteSourceFile_data();
  void deleteSourceFile();
  void closingRemovesTheWorkFiles_data();
  void closingRemovesTheWorkFiles();
  void worksInAPrivateFolderWhenNoFolderIsTheUsersOwn();

  void exceptionLeavingAHandlerIsReported();

private:
  template <class Widget> Widget *Find(const QString &name) const;
  void Type(const QString &box, const QString &text);
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  QString FocusName() const;
  bool FocusByTab(const QString &name);
  void SelectKind(const QString &kind);
  void ShowPage(int page);
  void MakeSourcePicture(const std::string &name);
  Qt::DropAction Drop(const QPoint &where, const QList<QUrl> &files, Qt::DropActions possible);
  void Click(const QString &name) { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
  QString Dest() const { return Find<QLineEdit>("tDestFileName")->text(); }
  bool StartEnabled() const { return Find<QPushButton>("btnStart")->isEnabled(); }

  std::unique_ptr<TMain> Main;
  std::unique_ptr<TemporaryFolder> folder;
  QList<QUrl> handedOver;
  bool shellTakesIt = true;
};

// ---- helpers ----

template <class Widget> Widget *TMainTest::Find(const QString &name) const {
  auto *widget = Main->findChild<Widget *>(name);
  if (widget == nullptr)
    throw std::runtime_error("the window has no " + name.toStdString());
  return widget;
}

void TMainTest::Type(const QString &box, const QString &text) {
  auto *edit = Find<QLineEdit>(box);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

// To the widget with the keyboard focus, as the window system delivers keys.
void TMainTest::Press(int key, Qt::KeyboardModifiers modifiers) {
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : Main.get(), static_cast<Qt::Key>(key), modifiers);
}

QString TMainTest::FocusName() const {
  QWidget *focus = QApplication::focusWidget();
  if (qobject_cast<QTabBar *>(focus) != nullptr)
    focus = focus->parentWidget();
  return focus == nullptr ? QString() : focus->objectName();
}

bool TMainTest::FocusByTab(const QString &name) {
  for (int presses = 0; presses < 16 && FocusName() != name; ++presses)
    Press(Qt::Key_Tab);
  return FocusName() == name;
}

void TMainTest::SelectKind(const QString &kind) {
  auto *kinds = Find<QComboBox>("cbxConvertedFileType");
  QTest::mouseClick(kinds, Qt::LeftButton);
  QAbstractItemView *list = kinds->view();
  QTRY_VERIFY(list->isVisible());
  const int steps = kinds->findText(kind) - kinds->currentIndex();
  for (int step = 0; step < std::abs(steps); ++step)
    QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  QTRY_VERIFY(!list->isVisible());
}

void TMainTest::ShowPage(int page) {
  auto *tabs = Find<QTabWidget>("PageControl1")->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
}

void TMainTest::MakeSourcePicture(const std::string &name) {
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QVERIFY(picture.save(Text(name), "BMP"));
}

// Drags Files from another program over the window to Where, in the window's coordinates, and drops
// them there as the window system delivers a drop; the action the window took, or IgnoreAction.
Qt::DropAction TMainTest::Drop(const QPoint &where, const QList<QUrl> &files, Qt::DropActions possible) {
  QMimeData data;
  data.setUrls(files);
  data.setText(files.isEmpty() ? QString() : files.constFirst().toString());
  QWindow *window = Main->windowHandle();
  QDragEnterEvent enter(where, possible, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(where, possible, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return Qt::IgnoreAction;
  }
  QDropEvent drop(where, possible, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

void TMainTest::init() {
  folder = std::make_unique<TemporaryFolder>();
  handedOver.clear();
  shellTakesIt = true;
  Main = std::make_unique<TMain>([this](const QUrl &url) {
    handedOver.append(url);
    return shellTakesIt;
  });
  Main->show();
  QVERIFY(QTest::qWaitForWindowActive(Main.get()));
}

void TMainTest::cleanup() {
  Main.reset();
  folder.reset();
}

// ---- layout ----

void TMainTest::startState() {
  QCOMPARE(Main->windowTitle(), QStringLiteral("Pixadoro 2009"));
  QCOMPARE(Main->size(), QSize(368, 272));
  QCOMPARE(Find<QTabWidget>("PageControl1")->currentWidget(), Find<QWidget>("TabSheet1"));
  QVERIFY(Find<QLineEdit>("tSourceFileName")->text().isEmpty());
  QVERIFY(Dest().isEmpty());
  auto *kinds = Find<QComboBox>("cbxConvertedFileType");
  QCOMPARE(kinds->currentText(), QStringLiteral("BMP"));
  QVERIFY(kinds->isEnabled());
  QVERIFY(!Find<QCheckBox>("chbDeleteSourceFile")->isChecked());
  QVERIFY(!Find<QCheckBox>("chbFindOptimalFileFormat")->isChecked());
  QVERIFY(!StartEnabled());
  for (const char *name : {"btnExit", "btnHelp", "btnBrowse"})
    QVERIFY2(Find<QWidget>(name)->isEnabled(), name);
  QCOMPARE(FocusName(), QStringLiteral("PageControl1"));
  QVERIFY(Main->findChild<QObject *>("XPManifest1") != nullptr);

  auto *title = Find<QLabel>("lblTitle");
  QCOMPARE(title->text(), QStringLiteral("Pixadoro 2009"));
  QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
  QCOMPARE(QFontInfo(Find<QLabel>("lblSourceFileName")->font()).family(), QStringLiteral("FreeSans"));
  QCOMPARE(QFontInfo(title->font()).pixelSize(), 16);

  const QPixmap icon = Find<QLabel>("imgAppIcon")->pixmap();
  QCOMPARE(icon.size(), QSize(32, 32));
  QVERIFY(icon.hasAlphaChannel());
  QVERIFY(!Main->windowIcon().isNull());

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offCentre = Main->frameGeometry().center() - screen.center();
  QVERIFY2(offCentre.manhattanLength() <= 2, "the window opens centred on the screen");
}

void TMainTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry"); // a width of -1: the label takes the width of its text
  QTest::addColumn<QString>("caption");
  auto row = [](const char *name, const char *parent, QRect geometry, const char *caption) {
    QTest::newRow(name) << name << parent << geometry << caption;
  };
  row("PageControl1", "ClientArea", {8, 8, 353, 225}, "");
  row("btnExit", "ClientArea", {8, 240, 75, 25}, "Exit");
  row("btnHelp", "ClientArea", {88, 240, 75, 25}, "Help");
  row("btnStart", "ClientArea", {288, 240, 75, 25}, "Start...");
  row("lblSourceFileName", "TabSheet1", {8, 8, -1, 13}, "Source File Name:");
  row("lblDestFileName", "TabSheet1", {8, 128, -1, 13}, "Dest File Name:");
  row("lblConvertedFileType", "TabSheet1", {8, 80, -1, 13}, "Converted File Type:");
  row("tSourceFileName", "TabSheet1", {8, 24, 329, 21}, "");
  row("tDestFileName", "TabSheet1", {8, 144, 329, 21}, "");
  row("cbxConvertedFileType", "TabSheet1", {8, 96, 89, 22}, "BMP");
  row("btnBrowse", "TabSheet1", {8, 48, 89, 25}, "Browse...");
  row("GroupBox1", "TabSheet1", {120, 48, 217, 89}, "Settings");
  row("chbDeleteSourceFile", "GroupBox1", {8, 16, 201, 17}, "Delete Source File");
  row("chbFindOptimalFileFormat", "GroupBox1", {8, 32, 201, 17}, "Find Optimal File Format");
  row("imgAppIcon", "TabSheet2", {8, 8, 32, 32}, "");
  row("lblTitle", "TabSheet2", {48, 16, -1, -1}, "Pixadoro 2009");
  row("lblCopyrights", "TabSheet2", {8, 56, -1, 13}, "Copyright (C) 2009-2026 the Pixadoro developers");
  row("lWebLink", "TabSheet2", {6, 88, -1, 13}, "https://pixadoro.example.org/");
}

void TMainTest::layout() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  auto *widget = Find<QWidget>(name);
  QCOMPARE(widget->parentWidget()->objectName(), parent);
  QCOMPARE(widget->pos(), geometry.topLeft());
  if (geometry.width() >= 0)
    QCOMPARE(widget->width(), geometry.width());
  QString shown;
  if (auto *button = qobject_cast<QAbstractButton *>(widget))
    shown = button->text();
  else if (auto *label = qobject_cast<QLabel *>(widget))
    shown = label->text();
  else if (auto *group = qobject_cast<QGroupBox *>(widget))
    shown = group->title();
  else if (auto *kinds = qobject_cast<QComboBox *>(widget))
    shown = kinds->currentText();
  QCOMPARE(shown, caption);
}

void TMainTest::kindList() {
  auto *kinds = Find<QComboBox>("cbxConvertedFileType");
  QStringList entries;
  for (int row = 0; row < kinds->count(); ++row)
    entries << kinds->itemText(row);
  QCOMPARE(entries, kKinds);
  QVERIFY(!kinds->isEditable());
  QTest::mouseClick(kinds, Qt::LeftButton);
  QAbstractItemView *list = kinds->view();
  QTRY_VERIFY(list->isVisible());
  for (int row = 0; row < kinds->count(); ++row) {
    const QRect rowArea = list->visualRect(list->model()->index(row, 0));
    QCOMPARE(rowArea.height(), 16);
    QVERIFY2(list->viewport()->rect().contains(rowArea), "every entry is in view");
  }
  QVERIFY(!list->verticalScrollBar()->isVisible());
  const int popupTop = list->window()->geometry().top();
  const int boxBottom = kinds->mapToGlobal(QPoint(0, kinds->height())).y();
  QVERIFY2(popupTop >= boxBottom - 1, "the list opens below the box");
  QTest::keyClick(list, Qt::Key_Escape);
  QTRY_VERIFY(!list->isVisible());

  QTest::keyClicks(kinds, "xyz");
  QCOMPARE(kinds->currentText(), QStringLiteral("BMP"));
}

void TMainTest::iconIsOurOwn16ColourIcon() {
  QImageReader reader(":/MAINICON");
  QCOMPARE(reader.format(), QByteArray("ico"));
  const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(icon.size(), QSize(32, 32));
  const QList<QRgb> windowsColours = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
                                      0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
  int transparent = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb pixel = icon.pixel(x, y);
      if (qAlpha(pixel) == 0)
        ++transparent;
      else
        QVERIFY2(qAlpha(pixel) == 255 && windowsColours.contains(pixel & 0xffffff), "a colour of the 16-colour palette");
    }
  QVERIFY2(transparent > 0, "the mask leaves parts of the icon transparent");
}

// The frame's top line runs through the middle of the caption, above the check boxes.
void TMainTest::settingsCaptionStandsInTheFrame() {
  auto *box = Find<QGroupBox>("GroupBox1");
  const QImage drawn = box->grab().toImage();
  const int x = box->width() - 10; // right of the caption
  const QRgb page = drawn.pixel(x, 0);
  int frameTop = 0;
  while (frameTop < drawn.height() && drawn.pixel(x, frameTop) == page)
    ++frameTop;
  const int captionHeight = box->fontMetrics().height();
  QVERIFY2(frameTop >= captionHeight / 2 - 2 && frameTop <= captionHeight / 2 + 2,
           qPrintable(QString("the frame starts at %1, the caption is %2 high").arg(frameTop).arg(captionHeight)));
  QVERIFY(frameTop < Find<QWidget>("chbDeleteSourceFile")->y());
}

// What a screen reader says for each box: its label's text.
void TMainTest::editBoxesAreNamedByTheirLabels() {
  const QList<std::pair<const char *, const char *>> named = {{"tSourceFileName", "lblSourceFileName"},
                                                              {"tDestFileName", "lblDestFileName"}};
  for (const auto &[box, label] : named) {
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(Find<QWidget>(box));
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->text(QAccessible::Name), Find<QLabel>(label)->text());
    QCOMPARE(Find<QLabel>(label)->buddy(), Find<QWidget>(box));
  }
}

void TMainTest::scrollsWhenSmallerThanItsContents_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("vertical");
  QTest::newRow("as laid out") << QSize(368, 272) << false << false;
  QTest::newRow("just the contents") << QSize(363, 265) << false << false;
  QTest::newRow("narrower") << QSize(362, 300) << true << false;
  QTest::newRow("lower") << QSize(400, 264) << false << true;
  QTest::newRow("smaller") << QSize(300, 200) << true << true;
  QTest::newRow("larger") << QSize(600, 500) << false << false;
}

void TMainTest::scrollsWhenSmallerThanItsContents() {
  QFETCH(QSize, size);
  QFETCH(bool, horizontal);
  QFETCH(bool, vertical);
  auto *scroll = Find<QScrollArea>("ScrollBox");
  Main->resize(size);
  QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), horizontal);
  QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), vertical);
  QCOMPARE(Find<QWidget>("btnStart")->geometry(), QRect(288, 240, 75, 25));
  QCOMPARE(Find<QWidget>("PageControl1")->geometry(), QRect(8, 8, 353, 225));
}

void TMainTest::cannotBeMaximised() {
  QVERIFY(!Main->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(Main->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  Main->setWindowState(Qt::WindowMaximized);
  QCOMPARE(Main->windowState() & Qt::WindowMaximized, Qt::WindowNoState);
  QCOMPARE(Main->size(), QSize(368, 272));
}

// ---- the destination and the Start button ----

void TMainTest::derivation_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("dest");
  QTest::newRow("empty source") << "JPG" << "" << ".jpg";
  QTest::newRow("extension replaced") << "JPEG" << "/pics/photo.png" << "/pics/photo.jpeg";
  QTest::newRow("extension appended") << "BMP" << "/pics/photo" << "/pics/photo.bmp";
  QTest::newRow("dot in a folder") << "BMP" << "/my.pics/photo" << "/my.pics/photo.bmp";
  QTest::newRow("last extension only") << "PNG" << "photo.tar.gz" << "photo.tar.png";
  QTest::newRow("ends in a dot") << "PNG" << "photo." << "photo.png";
  QTest::newRow("upper-case source") << "WMF" << "/pics/PHOTO.BMP" << "/pics/PHOTO.wmf";
  QTest::newRow("backslash is a letter") << "BMP" << "C:\\My.Pics\\photo" << "C:\\My.bmp";
}

void TMainTest::derivation() {
  QFETCH(QString, kind);
  QFETCH(QString, source);
  QFETCH(QString, dest);
  SelectKind(kind);
  if (!source.isEmpty())
    Type("tSourceFileName", source);
  QCOMPARE(Dest(), dest);
  QVERIFY(!StartEnabled());
}

void TMainTest::pastingANameIntoTheEmptySourceEnablesStart() {
  const std::string source = *folder / "photo.png";
  WriteFile(source, "picture");
  QGuiApplication::clipboard()->setText(Text(source));
  auto *box = Find<QLineEdit>("tSourceFileName");
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(box->text(), Text(source));
  QCOMPARE(Dest(), Text(*folder / "photo.bmp"));
  QVERIFY2(StartEnabled(), "the change of the destination evaluates Start again");
}

void TMainTest::editBoxesTakeNamesOfAnyLength() {
  const QString longName = "/" + QString(40000, 'n') + ".png";
  QGuiApplication::clipboard()->setText(longName);
  Click("tSourceFileName");
  QTest::keyClick(Find<QWidget>("tSourceFileName"), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), longName);
  QCOMPARE(Dest(), "/" + QString(40000, 'n') + ".bmp");
}

void TMainTest::handTypedDestination_data() {
  QTest::addColumn<Then>("then");
  QTest::addColumn<QString>("dest"); // %1: the folder of the source
  QTest::newRow("source changed") << Then::ChangeSource << "%1photo.bmp";
  QTest::newRow("Tab out of the source box") << Then::TabOutOfSource << "%1photo.bmp";
  QTest::newRow("Shift+Tab out of the source box") << Then::ShiftTabOutOfSource << "%1photo.bmp";
  QTest::newRow("kind selected") << Then::SelectKind << "%1photo.png";
  QTest::newRow("Delete Source File ticked") << Then::TickDelete << "mine.jpg";
  QTest::newRow("Find Optimal File Format ticked") << Then::TickFindOptimal << "mine.jpg";
}

void TMainTest::handTypedDestination() {
  QFETCH(Then, then);
  QFETCH(QString, dest);
  const std::string source = *folder / "photo.bmp";
  WriteFile(source, "picture");
  Type("tSourceFileName", Text(source));
  Type("tDestFileName", "mine.jpg");
  Press(Qt::Key_Tab);
  QCOMPARE(Dest(), QStringLiteral("mine.jpg"));
  switch (then) {
  case Then::ChangeSource:
    QTest::mouseClick(Find<QWidget>("tSourceFileName"), Qt::LeftButton);
    QTest::keyClick(Find<QWidget>("tSourceFileName"), Qt::Key_End);
    QTest::keyClicks(Find<QWidget>("tSourceFileName"), "x");
    break;
  case Then::TabOutOfSource:
  case Then::ShiftTabOutOfSource:
    Click("tSourceFileName");
    QCOMPARE(Dest(), QStringLiteral("mine.jpg"));
    if (then == Then::TabOutOfSource)
      Press(Qt::Key_Tab);
    else
      Press(Qt::Key_Backtab, Qt::ShiftModifier);
    break;
  case Then::SelectKind: SelectKind("PNG"); break;
  case Then::TickDelete: Click("chbDeleteSourceFile"); break;
  case Then::TickFindOptimal: Click("chbFindOptimalFileFormat"); break;
  }
  QCOMPARE(Dest(), dest.replace("%1", Text(folder->name())));
}

void TMainTest::startEnabling_data() {
  QTest::addColumn<QString>("source"); // "file", "folder", "missing" or "" for an empty box
  QTest::addColumn<QString>("dest");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("file, destination") << "file" << "x.png" << true;
  QTest::newRow("file, one blank") << "file" << " " << true;
  QTest::newRow("file, destination emptied") << "file" << "" << false;
  QTest::newRow("folder") << "folder" << "x.png" << false;
  QTest::newRow("missing file") << "missing" << "x.png" << false;
  QTest::newRow("empty source") << "" << "x.png" << false;
}

void TMainTest::startEnabling() {
  QFETCH(QString, source);
  QFETCH(QString, dest);
  QFETCH(bool, enabled);
  WriteFile(*folder / "file", "picture");
  QVERIFY(QDir().mkdir(Text(*folder / "folder")));
  if (!source.isEmpty())
    Type("tSourceFileName", Text(folder->name()) + source);
  Type("tDestFileName", dest);
  QCOMPARE(StartEnabled(), enabled);
  Press(Qt::Key_Tab);
  QCOMPARE(StartEnabled(), enabled);
}

void TMainTest::findOptimalDisablesTheKindList() {
  SelectKind("WMF");
  const QString dest = Dest();
  auto *kinds = Find<QComboBox>("cbxConvertedFileType");
  Click("chbFindOptimalFileFormat");
  QVERIFY(!kinds->isEnabled());
  QCOMPARE(Dest(), dest);
  Press(Qt::Key_Space);
  QVERIFY(kinds->isEnabled());
  QCOMPARE(kinds->currentText(), QStringLiteral("WMF"));
}

// ---- the open dialog ----

void TMainTest::browseOffersTheSupportedFilesInTheProgramFolder() {
  FileDialogAnswerer answerer("not-there.png");
  Click("btnBrowse");
  QVERIFY(answerer.answered());
  QCOMPARE(answerer.directory + '/', Text(AppPath()));
  const QStringList filters = {"All Supported Files (*.bmp *.jpg *.jpeg *.wmf *.png)",
                               "Bitmap (*.bmp)", "JPEG (*.jpg)", "JPEG (*.jpeg)", "WMF (*.wmf)", "PNG (*.png)"};
  QCOMPARE(answerer.nameFilters, filters);
  QCOMPARE(answerer.selectedNameFilter, filters.first());
  QCOMPARE(answerer.fileMode, QFileDialog::AnyFile);
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), Text(AppPath() + "not-there.png"));
  QCOMPARE(Dest(), Text(AppPath() + "not-there.bmp"));
  QVERIFY2(!StartEnabled(), "a name of no existing file keeps Start disabled");
}

void TMainTest::browseAnswers_data() {
  QTest::addColumn<QString>("answer"); // empty: cancel; %1: the folder of the source
  QTest::addColumn<QString>("dest");
  QTest::newRow("cancelled") << "" << "mine.jpg";
  QTest::newRow("the name already in the box") << "%1photo.bmp" << "mine.jpg";
  QTest::newRow("another file") << "%1other.png" << "%1other.bmp";
}

void TMainTest::browseAnswers() {
  QFETCH(QString, answer);
  QFETCH(QString, dest);
  const QString where = Text(folder->name());
  WriteFile(*folder / "photo.bmp", "picture");
  WriteFile(*folder / "other.png", "picture");
  Type("tSourceFileName", where + "photo.bmp");
  Type("tDestFileName", "mine.jpg");
  answer.replace("%1", where);
  dest.replace("%1", where);
  FileDialogAnswerer answerer(answer);
  Click("btnBrowse");
  QVERIFY(answerer.answered());
  QCOMPARE(Dest(), dest);
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), answer.isEmpty() ? where + "photo.bmp" : answer);
}

void TMainTest::browseLeavesNoCompletionListOpen() {
  WriteFile(*folder / "photo.bmp", "picture");
  WriteFile(*folder / "other.png", "picture");
  FileDialogAnswerer answerer(Text(*folder / "pho"), FileDialogAnswerer::Entry::Completed);
  Click("btnBrowse");
  QVERIFY(answerer.answered());
  QVERIFY2(answerer.completionShown, "the dialog offered the names that start so");
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), Text(*folder / "photo.bmp"));
  QTest::qWait(50);
  for (QWidget *window : QApplication::topLevelWidgets())
    QVERIFY2(window == Main.get() || !window->isVisible(), qPrintable(window->metaObject()->className()));
}

void TMainTest::aNameGivenAtStartUpFillsTheSourceBox() {
  const std::string source = *folder / "photo.png";
  WriteFile(source, "picture");
  Main = std::make_unique<TMain>();
  Main->OpenSourceFile(Text(source));
  Main->show();
  QVERIFY(QTest::qWaitForWindowActive(Main.get()));
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), Text(source));
  QCOMPARE(Dest(), Text(*folder / "photo.bmp"));
  QVERIFY(StartEnabled());
}

void TMainTest::droppingAFileFillsTheSourceBox_data() {
  QTest::addColumn<QString>("over"); // the control under the pointer
  QTest::addColumn<int>("files");
  QTest::addColumn<Qt::DropActions>("possible");
  QTest::addColumn<Qt::DropAction>("taken"); // IgnoreAction: the drop is refused
  const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QTest::newRow("on a label") << "lblConvertedFileType" << 1 << any << Qt::CopyAction;
  QTest::newRow("on the source box") << "tSourceFileName" << 1 << any << Qt::CopyAction;
  QTest::newRow("on the destination box") << "tDestFileName" << 1 << any << Qt::CopyAction;
  QTest::newRow("on Start") << "btnStart" << 1 << any << Qt::CopyAction;
  QTest::newRow("only as a link") << "tSourceFileName" << 1 << Qt::DropActions(Qt::LinkAction) << Qt::LinkAction;
  QTest::newRow("only as a move") << "lblConvertedFileType" << 1 << Qt::DropActions(Qt::MoveAction)
                                  << Qt::IgnoreAction;
  QTest::newRow("two files") << "lblConvertedFileType" << 2 << any << Qt::IgnoreAction;
}

void TMainTest::droppingAFileFillsTheSourceBox() {
  QFETCH(QString, over);
  QFETCH(int, files);
  QFETCH(Qt::DropActions, possible);
  QFETCH(Qt::DropAction, taken);
  const std::string source = *folder / "photo.png";
  WriteFile(source, "picture");
  WriteFile(*folder / "other.png", "picture");
  QList<QUrl> dragged = {QUrl::fromLocalFile(Text(source))};
  if (files == 2)
    dragged << QUrl::fromLocalFile(Text(*folder / "other.png"));
  auto *target = Find<QWidget>(over);
  const QPoint where = target->mapTo(Main.get(), target->rect().center());
  QCOMPARE(Drop(where, dragged, possible), taken);
  if (taken == Qt::IgnoreAction) {
    QVERIFY(Find<QLineEdit>("tSourceFileName")->text().isEmpty());
    return;
  }
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), Text(source));
  QCOMPARE(Dest(), Text(*folder / "photo.bmp"));
  QVERIFY(StartEnabled());
}

// ---- keyboard ----

void TMainTest::tabOrder_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<bool>("startEnabled");
  QTest::addColumn<QStringList>("cycle"); // from the page control, Tab after Tab, back to it
  const QStringList convert = {"tSourceFileName", "tDestFileName", "cbxConvertedFileType", "btnBrowse",
                               "chbDeleteSourceFile", "chbFindOptimalFileFormat"};
  QTest::newRow("Convert") << 0 << false << convert + QStringList{"btnExit", "btnHelp", "PageControl1"};
  QTest::newRow("Convert, Start enabled")
      << 0 << true << convert + QStringList{"btnExit", "btnHelp", "btnStart", "PageControl1"};
  QTest::newRow("About") << 1 << false << QStringList{"btnExit", "btnHelp", "PageControl1"};
  QTest::newRow("About, Start enabled") << 1 << true << QStringList{"btnExit", "btnHelp", "btnStart", "PageControl1"};
}

void TMainTest::tabOrder() {
  QFETCH(int, page);
  QFETCH(bool, startEnabled);
  QFETCH(QStringList, cycle);
  if (startEnabled) {
    WriteFile(*folder / "photo.bmp", "picture");
    Type("tSourceFileName", Text(*folder / "photo.bmp"));
    QVERIFY(StartEnabled());
  }
  QVERIFY(FocusByTab("PageControl1"));
  if (page == 1)
    Press(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), page);

  QStringList forward;
  for (int press = 0; press < cycle.size(); ++press) {
    Press(Qt::Key_Tab);
    forward << FocusName();
  }
  QCOMPARE(forward, cycle);

  QStringList expectedBack(cycle.crbegin() + 1, cycle.crend());
  expectedBack << "PageControl1";
  QStringList back;
  for (int press = 0; press < cycle.size(); ++press) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    back << FocusName();
  }
  QCOMPARE(back, expectedBack);
}

void TMainTest::ctrlTabSwitchesPages_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<bool>("switches");
  QTest::newRow("page control") << "PageControl1" << true;
  QTest::newRow("source box") << "tSourceFileName" << true;
  QTest::newRow("kind list") << "cbxConvertedFileType" << true;
  QTest::newRow("check box") << "chbFindOptimalFileFormat" << true;
  QTest::newRow("Exit") << "btnExit" << false;
}

void TMainTest::ctrlTabSwitchesPages() {
  QFETCH(QString, focus);
  QFETCH(bool, switches);
  auto *pages = Find<QTabWidget>("PageControl1");
  QVERIFY(FocusByTab(focus));
  Press(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(pages->currentIndex(), switches ? 1 : 0);
  // On the About page, which has no control of its own, the page control shows the focus on its tab.
  QCOMPARE(FocusName(), switches ? QStringLiteral("PageControl1") : focus);
  QVERIFY(QApplication::focusWidget()->hasFocus());
  Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(pages->currentIndex(), 0);
}

// Reached by mouse, the source box draws no focus frame; the page switch by keyboard makes the window
// draw the focus, which the About page's tab then holds.
void TMainTest::ctrlTabToTheAboutPageShowsTheFocus() {
  Click("tSourceFileName");
  Main->setAttribute(Qt::WA_KeyboardFocusChange, false);
  Press(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
  QCOMPARE(QApplication::focusWidget(), Find<QTabWidget>("PageControl1")->tabBar());
  QVERIFY(Main->testAttribute(Qt::WA_KeyboardFocusChange));
}

void TMainTest::enterAndEsc_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("pressed"); // the button that the key presses; empty for none
  QTest::newRow("Enter in the source box") << "tSourceFileName" << int(Qt::Key_Return) << "";
  QTest::newRow("Enter in the destination box") << "tDestFileName" << int(Qt::Key_Return) << "";
  QTest::newRow("Enter on the kind list") << "cbxConvertedFileType" << int(Qt::Key_Return) << "";
  QTest::newRow("Enter on a check box") << "chbDeleteSourceFile" << int(Qt::Key_Return) << "";
  QTest::newRow("Enter on the page control") << "PageControl1" << int(Qt::Key_Return) << "";
  QTest::newRow("Enter on Help") << "btnHelp" << int(Qt::Key_Return) << "btnHelp";
  QTest::newRow("keypad Enter on Help") << "btnHelp" << int(Qt::Key_Enter) << "btnHelp";
  QTest::newRow("space on Help") << "btnHelp" << int(Qt::Key_Space) << "btnHelp";
  QTest::newRow("Enter on Exit") << "btnExit" << int(Qt::Key_Return) << "btnExit";
  QTest::newRow("Esc on Exit") << "btnExit" << int(Qt::Key_Escape) << "";
  QTest::newRow("Esc in the source box") << "tSourceFileName" << int(Qt::Key_Escape) << "";
}

void TMainTest::enterAndEsc() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(QString, pressed);
  MessageBoxCloser closer; // Help finds no help document in the test's folder
  QList<std::pair<QString, std::shared_ptr<QSignalSpy>>> clicks;
  for (const char *name : {"btnExit", "btnHelp", "btnBrowse"})
    clicks.append({name, std::make_shared<QSignalSpy>(Find<QPushButton>(name), &QPushButton::clicked)});
  QVERIFY(FocusByTab(focus));
  Press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  for (const auto &[name, spy] : clicks)
    QCOMPARE(spy->count(), name == pressed ? 1 : 0);
  QCOMPARE(Main->isVisible(), pressed != "btnExit");
}

// ---- Help and the web link ----

void TMainTest::helpAndWebLink_data() {
  QTest::addColumn<bool>("webLink"); // false: Help
  QTest::addColumn<bool>("readmeThere");
  QTest::addColumn<bool>("shellTakes");
  QTest::addColumn<bool>("reachesDesktop");
  QTest::addColumn<QString>("error"); // the error dialog's text, empty for none; %1: the program folder
  QTest::newRow("Help") << false << true << true << true << "";
  QTest::newRow("Help, no help document") << false << false << true << false
                                          << "Cannot to open readme file\n%1readme.html";
  QTest::newRow("Help, the desktop fails") << false << true << false << true
                                           << "Cannot to open readme file\n%1readme.html";
  QTest::newRow("web link") << true << false << true << true << "";
  QTest::newRow("web link, the desktop fails") << true << false << false << true
                                               << "Cannot to open URL\nhttps://pixadoro.example.org/";
}

void TMainTest::helpAndWebLink() {
  QFETCH(bool, webLink);
  QFETCH(bool, readmeThere);
  QFETCH(bool, shellTakes);
  QFETCH(bool, reachesDesktop);
  QFETCH(QString, error);
  const std::string readme = AppPath() + "readme.html";
  if (readmeThere)
    WriteFile(readme, "<p>help</p>");
  shellTakesIt = shellTakes;
  MessageBoxCloser closer;
  if (webLink) {
    ShowPage(1);
    Click("lWebLink");
  } else {
    Click("btnHelp");
  }
  std::remove(readme.c_str());

  const QUrl target = webLink ? QUrl(kWebAddress) : QUrl::fromLocalFile(Text(readme));
  QCOMPARE(handedOver, reachesDesktop ? QList<QUrl>{target} : QList<QUrl>{});
  QCOMPARE(closer.seen().size(), error.isEmpty() ? 0 : 1);
  if (!error.isEmpty()) {
    const auto &box = closer.seen().constFirst();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.text, error.replace("%1", Text(AppPath())));
    QCOMPARE(box.owner, Main.get());
  }
  QVERIFY2(Main->isVisible(), "the window stays usable");
}

void TMainTest::helpRunsTheDesktopOpener_data() {
  QTest::addColumn<std::optional<int>>("status"); // the opener's exit status; none: no opener on PATH
  QTest::addColumn<bool>("fails");
  QTest::newRow("opened") << std::optional<int>(0) << false;
  QTest::newRow("nothing can open it") << std::optional<int>(3) << true;
  QTest::newRow("no opener") << std::optional<int>() << true;
}

void TMainTest::helpRunsTheDesktopOpener() {
  QFETCH(std::optional<int>, status);
  QFETCH(bool, fails);
  const std::string readme = AppPath() + "readme.html";
  WriteFile(readme, "<p>help</p>");
  DesktopOpenerStandIn opener(status);
  Main = std::make_unique<TMain>();
  Main->show();
  QVERIFY(QTest::qWaitForWindowActive(Main.get()));
  MessageBoxCloser closer;
  Click("btnHelp");
  std::remove(readme.c_str());
  QCOMPARE(opener.arguments(), status ? QStringList{Text(readme)} : QStringList{});
  QCOMPARE(closer.seen().size(), fails ? 1 : 0);
  if (fails)
    QCOMPARE(closer.seen().constFirst().text, "Cannot to open readme file\n" + Text(readme));
}

// ---- Start ----

void TMainTest::convertsFromTheWindow() {
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const std::string source = *folder / "photo.bmp";
  QVERIFY(picture.save(Text(source), "BMP"));
  Type("tSourceFileName", Text(source));
  Type("tDestFileName", Text(*folder / "copy.bmp"));
  MessageBoxCloser closer;
  Click("btnStart");
  QVERIFY(closer.seen().isEmpty());
  QCOMPARE(ReadFile(*folder / "copy.bmp"), ReadFile(source));
  QVERIFY(PathExists(source));
  QVERIFY2(PathExists(ChooseWorkFolder(AppPath()) + kIntermediateBitmap), "the conversion went through the work folder");
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TMainTest::startConvertsOncePerRequest_data() {
  QTest::addColumn<Extra>("extra");
  QTest::addColumn<bool>("findOptimal");
  QTest::newRow("double click") << Extra::DoubleClick << false;
  QTest::newRow("input while converting") << Extra::InputWhileConverting << false;
  QTest::newRow("input while searching the optimal format") << Extra::InputWhileConverting << true;
}

// A second conversion would report that the copy exists already, or that the deleted source is gone.
void TMainTest::startConvertsOncePerRequest() {
  QFETCH(Extra, extra);
  QFETCH(bool, findOptimal);
  const std::string source = *folder / "photo.bmp";
  MakeSourcePicture(source);
  Type("tSourceFileName", Text(source));
  Type("tDestFileName", Text(*folder / "copy.bmp"));
  if (findOptimal)
    Click("chbFindOptimalFileFormat");
  Click("chbDeleteSourceFile");
  auto *start = Find<QPushButton>("btnStart");
  QSignalSpy presses(start, &QPushButton::clicked);
  MessageBoxCloser closer;
  if (extra == Extra::DoubleClick) {
    QTest::mouseDClick(Main->windowHandle(), Qt::LeftButton, {}, start->mapTo(Main.get(), start->rect().center()));
  } else {
    // Queued before the click, these reach the window only once the conversion is under way.
    const QPointF centre = start->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(start, new QMouseEvent(type, centre, start->mapToGlobal(centre), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                          : Qt::NoButton,
                                                         Qt::NoModifier));
    QCoreApplication::postEvent(Find<QWidget>("tSourceFileName"), new QKeyEvent(QEvent::KeyPress, Qt::Key_X,
                                                                                Qt::NoModifier, "x"));
    Click("btnStart");
  }
  QTest::qWait(100);
  QCOMPARE(presses.count(), 1);
  QVERIFY2(closer.seen().isEmpty(), qPrintable(closer.seen().isEmpty() ? "" : closer.seen().constFirst().text));
  QVERIFY(!PathExists(source));
  QCOMPARE(Find<QLineEdit>("tSourceFileName")->text(), Text(source));
  // Everything as before the press.
  QVERIFY(StartEnabled());
  QCOMPARE(QApplication::focusWidget(), start);
  for (const char *name : {"tSourceFileName", "tDestFileName", "btnBrowse", "chbDeleteSourceFile",
                           "chbFindOptimalFileFormat"})
    QVERIFY2(Find<QWidget>(name)->isEnabled(), name);
  QCOMPARE(Find<QWidget>("cbxConvertedFileType")->isEnabled(), !findOptimal);
}

void TMainTest::convertsAPhotoIntoEachKind_data() {
  QTest::addColumn<QString>("kind");
  for (const char *kind : {"BMP", "JPG", "JPEG", "WMF", "PNG"})
    QTest::newRow(kind) << kind;
}

void TMainTest::convertsAPhotoIntoEachKind() {
  QFETCH(QString, kind);
  const std::string source = *folder / "photo.jpg";
  WriteFile(source, ReadFile(TestDataFolder() + "jpeg/hopper.jpg"));
  Type("tSourceFileName", Text(source));
  SelectKind(kind);
  MessageBoxCloser closer;
  Click("btnStart");
  QVERIFY(closer.seen().isEmpty());
  const std::string dest = *folder / ("photo." + kind.toLower().toStdString());
  QCOMPARE(Dest(), Text(dest));
  // The metafile is read back through the codec; the other kinds by Qt's own readers.
  std::string readable = dest;
  if (kind == "WMF") {
    readable = *folder / "back.bmp";
    QCOMPARE(WMFToBitmap(dest.c_str(), readable.c_str()), int(PXCODEC_OK));
  }
  QCOMPARE(QImage(Text(readable)).size(), QSize(128, 128));
}

void TMainTest::findsTheOptimalFormat_data() {
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QString>("written");
  QTest::newRow("a photo") << "jpeg/hopper.jpg" << "photo.jpg";
  QTest::newRow("a picture of few colours") << "png/basn3p04.png" << "photo.png";
}

void TMainTest::findsTheOptimalFormat() {
  QFETCH(QString, picture);
  QFETCH(QString, written);
  const std::string source = *folder / "source.bmp";
  QVERIFY(QImage(Text(TestDataFolder()) + picture).save(Text(source), "BMP"));
  Type("tSourceFileName", Text(source));
  Type("tDestFileName", Text(*folder / "photo.bmp"));
  Click("chbFindOptimalFileFormat");
  MessageBoxCloser closer;
  Click("btnStart");
  QVERIFY(closer.seen().isEmpty());
  QVERIFY(!PathExists(*folder / "photo.bmp"));
  QVERIFY2(PathExists(*folder / written.toStdString()), qPrintable(written));
}

void TMainTest::deleteSourceFile_data() {
  QTest::addColumn<QString>("source"); // the name of the source in the test's folder
  QTest::addColumn<Destination>("destination");
  QTest::addColumn<bool>("findOptimal");
  QTest::addColumn<bool>("fails");
  QTest::addColumn<bool>("sourceGoes");
  QTest::newRow("converted") << "photo.bmp" << Destination::OtherFile << false << false << true;
  QTest::newRow("no folder for the destination") << "photo.bmp" << Destination::MissingFolder << false << true << false;
  QTest::newRow("destination kept, conversion failed") << "photo.bmp" << Destination::ExistingFile << false << true
                                                       << false;
  QTest::newRow("destination is the source") << "photo.bmp" << Destination::SourceItself << false << true << false;
  QTest::newRow("optimal format of no picture") << "photo.bmp" << Destination::OtherFile << true << true << false;
  // No candidate can be made of it, so JPEG wins, and photo.bmp with ".jpg" names the source itself.
  QTest::newRow("optimal format is the source itself") << "photo.jpg" << Destination::SourceItself << true << false
                                                       << false;
}

void TMainTest::deleteSourceFile() {
  QFETCH(QString, source);
  QFETCH(Destination, destination);
  QFETCH(bool, findOptimal);
  QFETCH(bool, fails);
  QFETCH(bool, sourceGoes);
  const std::string sourceFile = *folder / source.toStdString();
  // A bitmap is copied as it stands; anything the optimal-format search gets must fail to decode.
  const std::string content = findOptimal ? "no picture at all" : ReadFile(TestDataFolder() + "cli/tiny.bmp");
  WriteFile(sourceFile, content);
  Type("tSourceFileName", Text(sourceFile));
  if (destination == Destination::ExistingFile)
    WriteFile(*folder / "copy.bmp", "an older picture");
  if (destination == Destination::OtherFile || destination == Destination::ExistingFile)
    Type("tDestFileName", Text(*folder / "copy.bmp"));
  else if (destination == Destination::MissingFolder)
    Type("tDestFileName", Text(*folder / "missing/copy.bmp"));
  Click("chbDeleteSourceFile");
  if (findOptimal)
    Click("chbFindOptimalFileFormat");
  MessageBoxCloser closer;
  Click("btnStart");

  QCOMPARE(PathExists(sourceFile), !sourceGoes);
  if (!sourceGoes)
    QCOMPARE(ReadFile(sourceFile), content);
  QVERIFY2(StartEnabled(), "Start stays as it was until a box changes");
  QCOMPARE(closer.seen().size(), fails ? 1 : 0);
  if (fails) {
    const auto &box = closer.seen().constFirst();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList lines = box.text.split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Cannot convert file"));
    QCOMPARE(lines[1], Text(sourceFile));
    QVERIFY2(!lines[2].isEmpty(), "the engine's reason");
    QVERIFY2(!box.busyCursor, "the hourglass is gone while the error is shown");
    QCOMPARE(box.owner, Main.get());
  }
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// ---- closing ----

void TMainTest::closingRemovesTheWorkFiles_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Exit") << "Exit";
  QTest::newRow("Enter on Exit") << "Enter on Exit";
  QTest::newRow("close box") << "close box";
}

void TMainTest::closingRemovesTheWorkFiles() {
  QFETCH(QString, how);
  const std::string work = ChooseWorkFolder(AppPath());
  const char *names[] = {kIntermediateBitmap, kCandidateBitmap, kCandidateJpeg, kCandidatePng, kCandidateMetafile};
  for (const char *name : names)
    WriteFile(work + name, "work");
  if (how == "Exit") {
    Click("btnExit");
  } else if (how == "Enter on Exit") {
    QVERIFY(FocusByTab("btnExit"));
    Press(Qt::Key_Return);
  } else {
    Main->windowHandle()->close();
  }
  QVERIFY(!Main->isVisible());
  for (const char *name : names)
    QVERIFY2(!PathExists(work + name), name);
}

// A program folder that others may write, and no cache folder: the work files go into a folder of the
// window's own under $XDG_RUNTIME_DIR, made for it alone and removed with it.
void TMainTest::worksInAPrivateFolderWhenNoFolderIsTheUsersOwn() {
  const QByteArray home = qgetenv("HOME"), cache = qgetenv("XDG_CACHE_HOME"), runtime = qgetenv("XDG_RUNTIME_DIR");
  const QFile::Permissions programFolder = QFile::permissions(Text(AppPath()));
  TemporaryFolder runtimeFolder;
  QVERIFY(QFile::setPermissions(Text(AppPath()), programFolder | QFile::WriteGroup));
  qputenv("HOME", "/proc"); // where no folder can be made, not even by root
  qunsetenv("XDG_CACHE_HOME");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeFolder.name()));
  Main = std::make_unique<TMain>();
  QFile::setPermissions(Text(AppPath()), programFolder);
  qputenv("HOME", home);
  qputenv("XDG_RUNTIME_DIR", runtime);
  if (!cache.isNull())
    qputenv("XDG_CACHE_HOME", cache);
  Main->show();
  QVERIFY(QTest::qWaitForWindowActive(Main.get()));

  const std::string source = *folder / "photo.bmp";
  MakeSourcePicture(source);
  Type("tSourceFileName", Text(source));
  MessageBoxCloser closer;
  SelectKind("PNG");
  Click("btnStart");
  QVERIFY(closer.seen().isEmpty());
  QVERIFY(PathExists(*folder / "photo.png"));
  QVERIFY2(!PathExists(AppPath() + kIntermediateBitmap), "no work file in a folder that others may write");
  const QStringList privateFolders = QDir(Text(runtimeFolder.name())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(privateFolders.size(), 1);
  const QString privateFolder = Text(runtimeFolder.name()) + privateFolders.constFirst();
  QVERIFY(QFile::exists(privateFolder + '/' + kIntermediateBitmap));
  QCOMPARE(QFile::permissions(privateFolder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                 QFile::WriteOther),
           QFile::Permissions());
  Click("btnExit");
  QVERIFY(!QFile::exists(privateFolder + '/' + kIntermediateBitmap));
  Main.reset();
  QVERIFY2(!QFile::exists(privateFolder), "the private folder goes with the window");
}

// ---- the application object ----

void TMainTest::exceptionLeavingAHandlerIsReported() {
  class Throwing : public QObject {
    bool event(QEvent *) override { throw std::runtime_error("out of pixels"); }
  } receiver;
  MessageBoxCloser closer;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&receiver, &event);
  QCOMPARE(closer.seen().size(), 1);
  QCOMPARE(closer.seen().constFirst().title, QStringLiteral("Pixadoro 2009"));
  QCOMPARE(closer.seen().constFirst().text, QStringLiteral("out of pixels"));
  QCOMPARE(closer.seen().constFirst().icon, QMessageBox::Critical);
}

PIXADORO_QTEST_MAIN(TMainTest)
#include "TMainTest.moc"
