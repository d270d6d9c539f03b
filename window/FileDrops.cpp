#include "FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace {

std::optional<QString> DroppedFile(const QMimeData *data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
    return std::nullopt;
  return data->urls().constFirst().toLocalFile();
}

// The file stays where it is: a copy or a link is offered to the drag's source, never a move, after
// which the source would remove the file.
std::optional<Qt::DropAction> KeepingAction(Qt::DropActions possible) {
  if (possible & Qt::CopyAction)
    return Qt::CopyAction;
  if (possible & Qt::LinkAction)
    return Qt::LinkAction;
  return std::nullopt;
}

} // namespace

void FileDrops::Watch(QWidget *Target) {
  Target->setAcceptDrops(true);
  Target->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  auto *drop = static_cast<QDropEvent *>(event);
  const std::optional<QString> file = DroppedFile(drop->mimeData());
  const std::optional<Qt::DropAction> action = KeepingAction(drop->possibleActions());
  if (!file || !action)
    return QObject::eventFilter(watched, event);
  drop->setDropAction(*action);
  drop->accept();
  if (type == QEvent::Drop)
    emit dropped(*file);
  return true;
}
