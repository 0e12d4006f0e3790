/*
 * Keeps two maps from command name to factory, one for embedded children and one for modal
 * windows. Registering a command in one map removes it from the other, so a command has at most
 * one kind, and registering it again replaces the earlier factory.
 */
#include "widgets/WindowRegistry.h"

void WindowRegistry::registerEmbedded(const QString &command, EmbeddedFactory factory)
{
    m_modal.remove(command);
    m_embedded.insert(command, std::move(factory));
}

void WindowRegistry::registerModal(const QString &command, ModalFactory factory)
{
    m_embedded.remove(command);
    m_modal.insert(command, std::move(factory));
}

bool WindowRegistry::contains(const QString &command) const
{
    return m_embedded.contains(command) || m_modal.contains(command);
}

QWidget *WindowRegistry::createEmbedded(const QString &command, WindowContext &context, QWidget *parent) const
{
    const auto it = m_embedded.constFind(command);
    // An unknown command, or one registered as modal, gives nullptr without calling anything.
    return it == m_embedded.cend() ? nullptr : (*it)(context, parent);
}

QDialog *WindowRegistry::createModal(const QString &command, WindowContext &context, QWidget *parent) const
{
    const auto it = m_modal.constFind(command);
    // Same lookup as createEmbedded, on the modal map.
    return it == m_modal.cend() ? nullptr : (*it)(context, parent);
}
