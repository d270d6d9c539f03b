// TEXTOUT and EXTTEXTOUT: strings decoded by the font's charset, drawn in a stand-in font of the
// requested size, aligned on the reference point, rotated by the escapement, spaced by the records'
// advances (character by character, or for scripts that need shaping as one string fitted to their
// sum), over the background colour when the mode is opaque, and clipped or opaqued to a box.
#include "CodecError.h"
#include "LittleEndian.h"
#include "WmfFonts.h"
#include "WmfMapping.h"
#include "WmfPlayer.h"

#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pxcodec {
namespace {

constexpr uint16_t kOptionOpaque = 0x0002, kOptionClipped = 0x0004, kOptionRightToLeft = 0x0080,
                   kOptionPairedAdvances = 0x2000;
constexpr double kFittingTolerance = 0.5; // pixels a shaped piece may differ from its width unscaled

// Right-to-left letters and combining marks need the shaper: it joins Arabic letters, orders
// right-to-left runs and places marks on their letters, which it can only do on the whole string.
bool NeedsShaping(const std::vector<DecodedCharacter> &characters) {
  for (const DecodedCharacter &character : characters)
    for (char32_t c : character.text.toUcs4()) {
      QChar::Direction direction = QChar::direction(c);
      QChar::Category category = QChar::category(c);
      if (direction == QChar::DirR || direction == QChar::DirAL || category == QChar::Mark_NonSpacing ||
          category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
        return true;
    }
  return false;
}

DecodedCharacter JoinedPieces(const std::vector<DecodedCharacter> &characters) {
  DecodedCharacter whole{{}, 0};
  for (const DecodedCharacter &character : characters) {
    whole.text += character.text;
    whole.bytes += character.bytes;
  }
  return whole;
}

} // namespace

void WmfPlayer::drawText(const WmfRecord &record) {
  bool extended = record.function == RecordFunction::ExtTextOut;
  uint16_t count = record.u16(extended ? 2 : 0);
  uint16_t options = extended ? record.u16(3) : 0;
  size_t textAt = extended ? 8 : 2;
  std::optional<QRectF> box;
  if (extended && (options & (kOptionOpaque | kOptionClipped))) {
    box = QRectF(toDevice(record.s16(4), record.s16(5)), toDevice(record.s16(6), record.s16(7))).normalized();
    textAt += 8;
  }
  if (count > record.bytesFrom(textAt))
    Fail(PXCODEC_ERROR_MALFORMED, "a text record holds fewer characters than it declares");
  QByteArray bytes(reinterpret_cast<const char *>(record.span(textAt, count)), count);
  size_t after = textAt + count + count % 2;
  QPoint reference = extended ? QPoint(record.s16(1), record.s16(0)) : QPoint(record.s16(after / 2 + 1), record.s16(after / 2));

  std::vector<double> advances;
  size_t step = (options & kOptionPairedAdvances) ? 4 : 2;
  if (extended && count > 0 && record.bytesFrom(after) >= count * step) {
    double scale = std::abs(MappingScale(dc_).x);
    const uint8_t *dx = record.span(after, count * step);
    for (uint16_t i = 0; i < count; ++i)
      advances.push_back(ReadS16(dx + i * step) * scale);
  }
  if (dc_.textAlign & kAlignUpdateCp)
    reference = dc_.currentPosition;
  drawTextRun(toDevice(reference.x(), reference.y()), bytes, advances, options, box);
}

// Each piece's advance: the record's, summed over the bytes it takes, or the font's own plus the
// character extra and the justification's share at each break.
std::vector<double> WmfPlayer::characterWidths(const std::vector<DecodedCharacter> &characters,
                                               const std::vector<double> &advances, const QFontMetricsF &metrics) const {
  double scale = std::abs(MappingScale(dc_).x);
  auto spaces = [](const QString &text) { return text.count(u' '); };
  qsizetype breaks = 0;
  for (const DecodedCharacter &character : characters)
    breaks += spaces(character.text);
  std::vector<double> widths;
  size_t byte = 0;
  for (const DecodedCharacter &character : characters) {
    double width = 0;
    if (!advances.empty()) {
      for (size_t i = 0; i < character.bytes && byte + i < advances.size(); ++i)
        width += advances[byte + i];
    } else {
      width = metrics.horizontalAdvance(character.text) + dc_.charExtra * scale * double(character.bytes);
      if (dc_.breakExtra != 0 && breaks > 0)
        width += dc_.breakExtra * scale * double(spaces(character.text)) / double(breaks);
    }
    byte += character.bytes;
    widths.push_back(width);
  }
  return widths;
}

// The run in its own coordinates: x along the escapement from the reference point, y down from it.
TextRun WmfPlayer::layOutText(const QByteArray &bytes, const std::vector<double> &advances) {
  QString face = textDecoder_.decodeFace(dc_.font.face, dc_.font.charset);
  SymbolFont symbolFont = SymbolFontOf(face);
  Scale scale = MappingScale(dc_);
  QString family = SubstituteFamily(face, dc_.font.charset, dc_.font.pitchAndFamily, symbolFont);
  TextRun run{RealiseFont(dc_.font, family, dc_.font.height * std::abs(scale.y), std::abs(dc_.font.width * scale.x)),
              textDecoder_.decode(bytes, dc_.font.charset, symbolFont), {}, 0, 0, 0, {}};
  if (ShowsSymbolCodes(family))
    for (qsizetype i = 0; i < bytes.size(); ++i)
      run.characters[size_t(i)].text = QChar(uchar(bytes[i]));
  if (NeedsShaping(run.characters))
    run.characters = {JoinedPieces(run.characters)};
  QFontMetricsF metrics(run.font);
  run.widths = characterWidths(run.characters, advances, metrics);
  run.width = std::accumulate(run.widths.begin(), run.widths.end(), 0.0);
  uint16_t horizontal = dc_.textAlign & kAlignHorizontal, vertical = dc_.textAlign & kAlignVertical;
  run.startX = horizontal == kAlignCenter ? -run.width / 2 : horizontal == kAlignRight ? -run.width : 0;
  run.baseline = vertical == kAlignBaseline ? 0 : vertical == kAlignBottom ? -metrics.descent() : metrics.ascent();
  run.cell = QRectF(run.startX, run.baseline - metrics.ascent(), run.width, metrics.ascent() + metrics.descent());
  return run;
}

void WmfPlayer::drawTextRun(QPointF reference, const QByteArray &bytes, const std::vector<double> &advances,
                            uint16_t options, const std::optional<QRectF> &box) {
  TextRun run = layOutText(bytes, advances);
  if (dc_.textAlign & kAlignUpdateCp) {
    uint16_t horizontal = dc_.textAlign & kAlignHorizontal;
    double moved = horizontal == kAlignCenter ? 0 : horizontal == kAlignRight ? -run.width : run.width;
    dc_.currentPosition.rx() += int(std::lround(moved / MappingScale(dc_).x));
  }
  QTransform placement;
  placement.translate(reference.x(), reference.y());
  placement.rotate(-dc_.font.escapement / 10.0);
  noteDrawn(placement.mapRect(run.cell) | box.value_or(QRectF()));
  if (!painter_)
    return;
  applyClip();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (box && (options & kOptionOpaque))
    painter_->fillRect(*box, QColor::fromRgb(dc_.backgroundColour));
  if (box && (options & kOptionClipped))
    painter_->setClipRect(*box, dc_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_->save();
  painter_->setTransform(placement);
  if (dc_.backgroundMode == kOpaque)
    painter_->fillRect(run.cell, QColor::fromRgb(dc_.backgroundColour));
  painter_->setFont(run.font);
  painter_->setPen(QColor::fromRgb(dc_.textColour));
  painter_->setLayoutDirection(options & kOptionRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  QFontMetricsF metrics(run.font);
  double x = run.startX;
  for (size_t i = 0; i < run.characters.size(); ++i) {
    drawPiece(QPointF(x, run.baseline), run.characters[i].text, run.widths[i], metrics);
    x += run.widths[i];
  }
  painter_->restore();
}

// A piece of several characters is shaped as one string, which joins and orders its letters, and
// fitted to the width the record gives it.
void WmfPlayer::drawPiece(QPointF at, const QString &text, double width, const QFontMetricsF &metrics) {
  bool several = text.size() > (text.front().isHighSurrogate() ? 2 : 1);
  double natural = several ? metrics.horizontalAdvance(text) : 0;
  if (natural <= 0 || width <= 0 || std::abs(width - natural) < kFittingTolerance) {
    painter_->drawText(at, text);
    return;
  }
  QTransform transform = painter_->transform();
  painter_->translate(at);
  painter_->scale(width / natural, 1);
  painter_->drawText(QPointF(0, 0), text);
  painter_->setTransform(transform);
}

} // namespace pxcodec
