#include "ui/hanging_indent.h"

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "engine/operation_log.h"

namespace copier::ui {

namespace {

// A plain text edit lays every line of a block out at the same left edge, and the layout routine that
// does it cannot be replaced; a rich text edit honours a block's hanging indent but slows down with every
// line of a long log. So the plain layout's work is taken as it is, and a block that wrapped is laid out
// again with its lines after the first moved right. Every way the edit draws, scrolls or hit-tests a
// block asks for its bounding rectangle first, which is where that happens.
class HangingIndentLayout : public QPlainTextDocumentLayout {
 public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

  QRectF blockBoundingRect(const QTextBlock& block) const override {
    const_cast<HangingIndentLayout*>(this)->Hang(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
  }

 private:
  void Hang(const QTextBlock& block) {
    if (!block.isValid() || !block.isVisible()) return;
    ensureBlockLayout(block);
    QTextLayout& layout = *block.layout();
    const qreal margin = document()->documentMargin();
    // One line needs no hanging; a block whose second line stands right of the margin hangs already.
    if (layout.lineCount() < 2 || layout.lineAt(1).x() > margin) return;
    const QString text = block.text();
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == QLatin1Char(' '))
      ++blanks;
    const QFontMetricsF metrics(document()->defaultFont());
    const qreal hang =
        metrics.horizontalAdvance(QString(blanks, QLatin1Char(' ')) + QString::fromLatin1(kEntryIndent));
    const qreal width = layout.lineAt(0).width();
    // A panel narrower than the hang leaves its lines where they are.
    if (hang >= width) return;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      const qreal indent = line.lineNumber() == 0 ? 0 : hang;
      line.setLeadingIncluded(true);
      line.setLineWidth(width - indent);
      line.setPosition(QPointF(margin + indent, height));
      height += line.height();
    }
    layout.endLayout();
    const int lines_before = document()->lineCount();
    const_cast<QTextBlock&>(block).setLineCount(layout.lineCount());
    if (document()->lineCount() != lines_before) emit documentSizeChanged(documentSize());
  }
};

}  // namespace

void HangWrappedLines(QPlainTextEdit& edit) {
  auto* document = new QTextDocument(&edit);
  document->setDefaultFont(edit.font());
  document->setDocumentLayout(new HangingIndentLayout(document));
  edit.setDocument(document);
}

}  // namespace copier::ui
