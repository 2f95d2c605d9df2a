/*
 * Builds tHint balloons from NoticeStyle values and inspects the resulting window, its Text label,
 * the drawn Picture image and the window mask. The tests cover the size formula, the filled shape
 * and pointer for each corner, the fallbacks for black colours and for non-positive font sizes,
 * pulling back at the screen's right and bottom edges, SetText redrawing only when the size
 * changes, and opening without taking focus.
 */
#include "ui/notice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "platform/cp1251.h"
#include "ui/balloon_drawing.h"
#include "ui/window_style.h"

namespace copier::ui {
namespace {

// The balloon colour that the black-colour case falls back to.
const QRgb kYellow = qRgb(255, 255, 0);
const std::string_view kScanText = "Сбор информации о файлах ..."_cpv;

// Black colours, font size 8, and the given corner, which selects the side of the balloon the
// pointer sits on.
NoticeStyle Style(int corner, ScreenPoint position = {40, 50}) {
  return {position, {}, {}, 8, corner};
}

const QLabel* Child(const tHint& notice, const char* name) {
  return notice.Window().findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(Notice, EmptyTextGivesTheSmallestBalloon) {
  const tHint notice("", Style(4));
  const QLabel* text = Child(notice, "Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(notice.Window().width(), 30);
  EXPECT_EQ(text->pos(), QPoint(5, 5));
  EXPECT_GT(text->height(), 0);
  // H = the text's height + 5, and the window is 2 * 5 + H + 15 high.
  EXPECT_EQ(notice.Window().height(), text->height() + 30);
  EXPECT_EQ(notice.Window().pos(), QPoint(40, 50));
}

using Place = QPoint (*)(int w, int h, int my);

// Corners 0 and 2 put the pointer above the balloon and start the text at y 20. Corners 1 and 3
// put it below, with the text at y 5. In each case, the inside point must lie within the pointer,
// and the beside point next to it must stay outside the shape.
TEST(Notice, BalloonAndPointerAreFilledAndTheOutsideStaysSeeThrough) {
  const struct {
    int corner;
    int my;
    Place inside_pointer;
    Place beside_pointer;
  } cases[] = {
      {0, 20, [](int w, int, int my) { return QPoint(w - 3, my - 7); },
       [](int w, int, int my) { return QPoint(w - 14, my - 18); }},
      {1, 5, [](int, int h, int) { return QPoint(8, h + 8); },
       [](int, int h, int) { return QPoint(19, h + 18); }},
      {2, 20, [](int, int, int my) { return QPoint(8, my - 8); },
       [](int, int, int my) { return QPoint(19, my - 18); }},
      {3, 5, [](int w, int h, int) { return QPoint(w - 3, h + 8); },
       [](int w, int h, int) { return QPoint(w - 14, h + 18); }},
      {4, 5, [](int, int h, int) { return QPoint(6, h + 4); },
       [](int, int h, int) { return QPoint(8, h + 8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    const tHint notice(kScanText, Style(c.corner));
    const QLabel* text = Child(notice, "Text");
    ASSERT_NE(text, nullptr);
    // w and h are the balloon body's size. For example, with corner 4 and my = 5, the window is w
    // + 10 wide and 10 + h + 15 high.
    const int w = text->width() + 5;
    const int h = text->height() + c.my;
    EXPECT_EQ(text->pos(), QPoint(5, c.my));
    EXPECT_EQ(notice.Window().size(), QSize(w + 10, 2 * c.my + h + 15));

    const QImage& picture = notice.Picture();
    ASSERT_EQ(picture.size(), notice.Window().size());
    // The point (6, my + 1) lies just inside the balloon's top-left edge.
    EXPECT_EQ(picture.pixel(6, c.my + 1), kYellow);
    EXPECT_EQ(picture.pixel(c.inside_pointer(w, h, c.my)), kYellow);
    // Pixels outside the shape carry kTransparentKey, and the mask leaves out the four window
    // corners, so the window is not rectangular.
    EXPECT_EQ(picture.pixel(c.beside_pointer(w, h, c.my)), kTransparentKey);
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
      EXPECT_EQ(picture.pixel(corner), kTransparentKey) << corner.x() << "," << corner.y();
      EXPECT_FALSE(notice.Window().mask().contains(corner));
    }
    EXPECT_TRUE(notice.Window().mask().contains(QPoint(6, c.my + 1)));
  }
}

// Black colours fall back to the yellow balloon and kOutlineColour text, and a font size of 0 or
// less falls back to 13 pixels. Font size 8 gives 11 pixels, and non-black colours are kept even
// for the text, as yellow text shows.
TEST(Notice, BlackColoursAndNoSizeTakeTheDefaults) {
  const struct {
    Rgb balloon, text_colour;
    int font_size;
    QRgb shown_balloon, shown_text;
    int pixel_size;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0, kYellow, kOutlineColour, 13},
      {{0, 255, 0}, {0, 0, 255}, 8, qRgb(0, 255, 0), qRgb(0, 0, 255), 11},
      {{0, 0, 255}, {255, 255, 0}, -3, qRgb(0, 0, 255), kYellow, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel_size);
    const tHint notice("Осталось 50%"_cpv, {{10, 10}, c.balloon, c.text_colour, c.font_size, 4});
    const QLabel* text = Child(notice, "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(notice.Picture().pixel(6, 6), c.shown_balloon);
    // The label's background matches the balloon so that it blends into the fill.
    EXPECT_EQ(text->palette().color(QPalette::Window).rgb(), c.shown_balloon);
    EXPECT_EQ(text->palette().color(QPalette::WindowText).rgb(), c.shown_text);
    EXPECT_EQ(text->font().pixelSize(), c.pixel_size);
  }
}

// A position beyond the right and bottom edges is pulled back so the window ends at the screen's
// width and at the bottom of the available area. A negative position is left as it is.
TEST(Notice, KeptOnScreenAtTheRightAndBottomEdgesOnly) {
  const QScreen& screen = *QGuiApplication::primaryScreen();
  const tHint beyond(kScanText, Style(4, {100000, 100000}));
  EXPECT_EQ(beyond.Window().x(), screen.geometry().width() - beyond.Window().width());
  EXPECT_EQ(beyond.Window().y(), screen.availableGeometry().height() - beyond.Window().height());
  const tHint before(kScanText, Style(4, {-30, -40}));
  EXPECT_EQ(before.Window().pos(), QPoint(-30, -40));
}

// A scan refreshes its notice as often as every millisecond: a text of the same size is put into the
// balloon as it stands, and only a text of another size draws the balloon again.
TEST(Notice, SetTextRedrawsOnlyForATextOfAnotherSize) {
  tHint notice("Осталось 15%"_cpv, Style(0));
  // cacheKey identifies the image; an unchanged key after SetText means the balloon was not drawn
  // again.
  const qint64 first_drawing = notice.Picture().cacheKey();
  const int first_width = notice.Window().width();
  notice.SetText("Осталось 15%"_cpv);
  // Swapping digits keeps the text's fitted size, so only the label's text may change.
  notice.SetText("Осталось 51%"_cpv);
  EXPECT_EQ(Child(notice, "Text")->text(), QString::fromUtf8("Осталось 51%"));
  EXPECT_EQ(notice.Picture().cacheKey(), first_drawing);
  // "\r\n" becomes a single '\n'. The longer second line widens the window, forces a new drawing,
  // and resizes the label to FittedTextSize.
  notice.SetText("Осталось 5%\r\nи ещё одна, более длинная строка"_cpv);
  EXPECT_NE(notice.Picture().cacheKey(), first_drawing);
  EXPECT_GT(notice.Window().width(), first_width);
  EXPECT_EQ(Child(notice, "Text")->text().count(QLatin1Char('\n')), 1);
  EXPECT_EQ(Child(notice, "Text")->geometry().size(),
            FittedTextSize(Child(notice, "Text")->font(), Child(notice, "Text")->text()));
}

// The line edit holds focus and is the active window; after the notice opens and its text changes,
// both must still belong to it.
TEST(Notice, OpeningDoesNotTakeTheFocus) {
  QLineEdit typing;
  typing.show();
  typing.activateWindow();
  typing.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&typing));
  const auto notice = OpenNotice(kScanText, Style(4));
  notice->SetText("Сбор информации о файлах ... 10"_cpv);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), &typing);
  EXPECT_EQ(QApplication::activeWindow(), &typing);
}

}  // namespace
}  // namespace copier::ui
