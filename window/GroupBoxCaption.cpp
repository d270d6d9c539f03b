#include "GroupBoxCaption.h"

#include <QGroupBox>
#include <qdrawutil.h>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>

namespace {

// Where the caption stands, and the room left beside its text where the frame line is broken.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;

class CaptionInFrame : public QProxyStyle {
public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                       const QWidget *widget) const override {
    auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || box == nullptr)
      return QProxyStyle::subControlRect(control, option, part, widget);
    const int captionHeight = box->fontMetrics.height();
    switch (part) {
    case SC_GroupBoxLabel:
      return {kCaptionLeft, 0, box->fontMetrics.horizontalAdvance(box->text) + 2 * kCaptionPadding, captionHeight};
    case SC_GroupBoxFrame:
      return box->rect.adjusted(0, captionHeight / 2, 0, 0);
    case SC_GroupBoxContents:
      return box->rect.adjusted(0, captionHeight, 0, 0);
    default:
      return QProxyStyle::subControlRect(control, option, part, widget);
    }
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                          const QWidget *widget) const override {
    auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || box == nullptr) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    // An etched line, as classic group boxes have. (Fusion's own frame would start below the caption
    // whatever rectangle it is given.)
    qDrawShadeRect(painter, subControlRect(control, box, SC_GroupBoxFrame, widget), box->palette, true, 1, 0);

    const QRect caption = subControlRect(control, box, SC_GroupBoxLabel, widget);
    painter->fillRect(caption, box->palette.window());
    drawItemText(painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, box->palette, box->state & State_Enabled,
                 box->text, QPalette::WindowText);
  }
};

} // namespace

void SetCaptionIntoFrame(QGroupBox *Box) {
  auto *style = new CaptionInFrame;
  style->setParent(Box);
  Box->setStyle(style);
}
