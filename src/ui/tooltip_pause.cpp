/*
 * Installs one application-wide event filter that answers every tooltip request itself. It finds
 * the text the widget, or the list item under the cursor, would show, and shows it with the given
 * display time tied to that widget. The filter consumes the event, so the default tooltip is not
 * shown. Requests with no text pass on untouched.
 */
#include "ui/tooltip_pause.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace copier::ui {

namespace {

// The text a widget would show: its own tooltip, or, over a list's items, the item's.
QString ToolTipText(const QWidget& widget, QPoint position) {
  if (!widget.toolTip().isEmpty()) return widget.toolTip();
  const auto* view = qobject_cast<const QAbstractItemView*>(widget.parentWidget());
  if (view == nullptr || view->viewport() != &widget) return {};
  return view->indexAt(position).data(Qt::ToolTipRole).toString();
}

class ToolTipHidePause : public QObject {
 public:
  ToolTipHidePause(int milliseconds, QObject* parent) : QObject(parent), milliseconds_(milliseconds) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto& widget = static_cast<QWidget&>(*watched);
    const auto& help = static_cast<const QHelpEvent&>(*event);
    const QString text = ToolTipText(widget, help.pos());
    if (text.isEmpty()) return false;
    QToolTip::showText(help.globalPos(), text, &widget, {}, milliseconds_);
    return true;
  }

 private:
  int milliseconds_;
};

}  // namespace

void SetToolTipHidePause(int milliseconds) {
  // The filter is parented to qApp, so it lives as long as the application; each call installs one
  // more filter.
  qApp->installEventFilter(new ToolTipHidePause(milliseconds, qApp));
}

}  // namespace copier::ui
