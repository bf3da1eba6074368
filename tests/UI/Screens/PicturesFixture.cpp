/*
 * Finds a page's item at any depth; null without a root.
 */
#include "PicturesFixture.h"

namespace brelic::testing {

QObject *PicturesFixture::find(QObject *root, const QString &name) const
{
    return root ? root->findChild<QObject *>(name) : nullptr;
}

} // namespace brelic::testing
