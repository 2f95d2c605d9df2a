// One list of the review window as a model over the engine's items, so that a view asks only for the rows
// it shows and a list of a hundred thousand files opens at once.
#pragma once

#include <QAbstractListModel>

#include "common/text_file.h"

namespace copier::ui {

class ReviewListModel : public QAbstractListModel {
 public:
  // Every row is this high, which lets the view skip measuring the rows.
  static constexpr int kItemHeight = 13;

  // The items belong to the caller and must outlive the model.
  ReviewListModel(const LineList& items, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Around every change of the items; the views forget their rows and selection in between.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }

 private:
  const LineList& items_;
};

}  // namespace copier::ui
