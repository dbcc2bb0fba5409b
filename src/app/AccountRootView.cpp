#include "app/AccountRootView.h"

#include "app/ContentView.h"
#include "session/AccountSession.h"
#include "signin/AuthenticationScreen.h"
#include "store/WorkspaceStore.h"

#include <QLocale>
#include <QVBoxLayout>

AccountRootView::AccountRootView(QWidget *parent)
    : QWidget(parent)
    , m_session(new AccountSession(this))
{
    setLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_session, &AccountSession::changed, this, &AccountRootView::evaluate);
    evaluate();
}

AccountRootView::~AccountRootView()
{
    // The content goes before the session it reads.
    delete m_content;
}

AuthenticationScreen *AccountRootView::authenticationScreen() const
{
    return qobject_cast<AuthenticationScreen *>(m_content.data());
}

ContentView *AccountRootView::contentView() const
{
    return qobject_cast<ContentView *>(m_content.data());
}

void AccountRootView::evaluate()
{
    WorkspaceStore *store = m_session->workspace();
    if (!store) {
        m_shownStore = nullptr;
        m_shownAccount.reset();
        if (!authenticationScreen())
            replaceContent(new AuthenticationScreen(m_session, false));
        return;
    }
    const QUuid account = store->profile().accountID;
    if (contentView() && m_shownStore == store && m_shownAccount == account)
        return;
    if (m_shownStore != store)
        watchStore(store);
    m_shownStore = store;
    m_shownAccount = account;
    QPointer<AccountSession> session = m_session;
    replaceContent(new ContentView(store, [session] {
        if (session)
            session->signOut();
    }));
}

void AccountRootView::watchStore(WorkspaceStore *store)
{
    if (m_shownStore)
        m_shownStore->disconnect(this);
    // Another account's profile in the same store means a fresh workspace view.
    connect(store, &WorkspaceStore::profileChanged, this, &AccountRootView::evaluate);
}

void AccountRootView::replaceContent(QWidget *content)
{
    if (m_content) {
        layout()->removeWidget(m_content);
        // Later: the old branch may be the one whose click led here.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    // The focus went with the old content (the sign-in form): a workspace
    // that opens starts on its page's first control, not nowhere.
    if (auto *view = qobject_cast<ContentView *>(content)) {
        const QWidget *focused = window()->focusWidget();
        if (!focused || !focused->isVisible() || !view->isAncestorOf(focused))
            view->focusPage();
    }
    emit contentReplaced();
}
