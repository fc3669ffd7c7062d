#include "storage/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

namespace qor::app {
namespace {

const QString kService = QStringLiteral("QorManager");

SecretReply replyOf(const QKeychain::Job& job) {
  SecretReply reply;
  switch (job.error()) {
    case QKeychain::NoError:
      reply.status = SecretReply::Status::Ok;
      break;
    case QKeychain::EntryNotFound:
      reply.status = SecretReply::Status::NotFound;
      break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      reply.status = SecretReply::Status::NoService;
      break;
    default:
      reply.status = SecretReply::Status::Failed;
      break;
  }
  if (!reply.ok()) reply.error = job.errorString();
  return reply;
}

// Starts `job`; `done` hears its end unless the store is gone by then.
template <class JobType>
void run(QObject* owner, JobType* job, const QString& key,
         std::function<void(const JobType& job)> done) {
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  QObject::connect(job, &QKeychain::Job::finished, owner,
                   [done = std::move(done)](QKeychain::Job* finished) {
                     done(*static_cast<JobType*>(finished));
                   });
  job->start();
}

}  // namespace

void KeychainSecretStore::read(const QString& key, Done done) {
  run<QKeychain::ReadPasswordJob>(this, new QKeychain::ReadPasswordJob(kService), key,
                                  [done = std::move(done)](const QKeychain::ReadPasswordJob& job) {
                                    SecretReply reply = replyOf(job);
                                    if (reply.ok()) reply.secret = job.textData();
                                    done(reply);
                                  });
}

void KeychainSecretStore::write(const QString& key, const QString& secret, Done done) {
  auto* job = new QKeychain::WritePasswordJob(kService);
  job->setTextData(secret);
  run<QKeychain::WritePasswordJob>(
      this, job, key, [done = std::move(done)](const QKeychain::WritePasswordJob& finished) {
        done(replyOf(finished));
      });
}

void KeychainSecretStore::remove(const QString& key, Done done) {
  run<QKeychain::DeletePasswordJob>(
      this, new QKeychain::DeletePasswordJob(kService), key,
      [done = std::move(done)](const QKeychain::DeletePasswordJob& job) {
        SecretReply reply = replyOf(job);
        if (reply.status == SecretReply::Status::NotFound)
          reply = {SecretReply::Status::Ok, {}, {}};
        done(reply);
      });
}

}  // namespace qor::app
