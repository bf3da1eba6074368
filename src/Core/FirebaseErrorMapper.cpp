/*
 * Translates a caught failure into an AppError by trying the recognised exception types in a fixed
 * order, then looking inside the match at its kind, or at its domain and code. Both map overloads
 * end in the same private helpers, so a caught reference and a captured exception_ptr go through
 * the same tables. mapCurrent captures the exception in flight and hands it to the pointer
 * overload. What no table recognises becomes unknown with a description.
 */
#include "Core/FirebaseErrorMapper.h"

#include "Core/ImageStoreError.h"
#include "Core/PlatformError.h"

namespace brelic::FirebaseErrorMapper {

namespace {

const QString kGenericDescription = QStringLiteral("The operation couldn't be completed.");

AppError fromImageStore(const ImageStoreError &e)
{
    switch (e.kind) {
    case ImageStoreError::Kind::notAuthenticated: return AppError::notAuthenticated();
    case ImageStoreError::Kind::notAuthorized: return AppError::permissionDenied();
    case ImageStoreError::Kind::notFound: return AppError::photoNotFound();
    case ImageStoreError::Kind::tooLarge: return AppError::validation(QStringLiteral("That image is too large"));
    case ImageStoreError::Kind::quota: return AppError::storageQuotaExceeded();
    case ImageStoreError::Kind::other: return AppError::uploadFailed();
    }
    // The switch has no default, so a compiler can warn about a kind left out. A value outside the
    // enum ends here and is treated like other.
    return AppError::uploadFailed();
}

AppError fromAuth(const PlatformError &e)
{
    switch (e.code()) {
    // UserNotFound and WrongPassword share one message, so the text does not tell whether the
    // email has an account.
    case AuthCode::InvalidCredential:
    case AuthCode::UserDisabled:
    case AuthCode::InvalidEmail:
    case AuthCode::WrongPassword:
    case AuthCode::UserNotFound:
    case AuthCode::InvalidUserToken:
    case AuthCode::UserTokenExpired:
        return AppError::invalidCredentials(QStringLiteral("Wrong email or password"));
    case AuthCode::EmailAlreadyInUse:
    case AuthCode::AccountExistsWithDifferentCredential:
    case AuthCode::CredentialAlreadyInUse:
        return AppError::emailInUse(QStringLiteral("That email is already registered"));
    case AuthCode::NetworkError:
        return AppError::offline();
    case AuthCode::WeakPassword:
        return AppError::weakPassword(QStringLiteral("Password must be at least 6 characters"));
    // Codes without a case, such as TooManyRequests (17010), keep the service's own text.
    default:
        return AppError::unknown(e.localizedDescription());
    }
}

AppError fromFirestore(const PlatformError &e)
{
    switch (e.code()) {
    case FirestoreCode::DeadlineExceeded: return AppError::timeout();
    case FirestoreCode::NotFound: return AppError::groupNotFound();
    case FirestoreCode::PermissionDenied: return AppError::permissionDenied();
    case FirestoreCode::ResourceExhausted: return AppError::storageQuotaExceeded();
    case FirestoreCode::Unavailable: return AppError::offline();
    case FirestoreCode::Unauthenticated: return AppError::notAuthenticated();
    default: return AppError::unknown(e.localizedDescription());
    }
}

AppError fromPlatform(const PlatformError &e)
{
    const QString &domain = e.domain();
    // Only TimedOut (-1001) is a timeout; every other code in this domain, such as -1009, counts
    // as offline.
    if (domain == ErrorDomain::Url)
        return e.code() == UrlCode::TimedOut ? AppError::timeout() : AppError::offline();
    if (domain == ErrorDomain::Auth)
        return fromAuth(e);
    if (domain == ErrorDomain::Firestore)
        return fromFirestore(e);
    if (domain == ErrorDomain::Posix)
        return AppError::offline();
    // GoogleSignIn errors also end here, since that domain has no branch above.
    return AppError::unknown(e.localizedDescription());
}

} // namespace

AppError map(const std::exception &error)
{
    // A pointer cast gives null on a mismatch instead of throwing, so each test can fall through
    // to the next rule.
    if (const auto *wrapped = dynamic_cast<const AppErrorException *>(&error))
        return wrapped->appError;
    if (const auto *store = dynamic_cast<const ImageStoreError *>(&error))
        return fromImageStore(*store);
    if (const auto *platform = dynamic_cast<const PlatformError *>(&error))
        return fromPlatform(*platform);
    return AppError::unknown(QString::fromUtf8(error.what()));
}

AppError map(std::exception_ptr error)
{
    // rethrow_exception must not be given a null pointer, so null is answered first.
    if (!error)
        return AppError::unknown(kGenericDescription);
    // One handler per rule, in rule order, so an error that is several of
    // these at once still takes the first rule that fits.
    try {
        std::rethrow_exception(error);
    } catch (const AppErrorException &e) {
        return e.appError;
    } catch (const ImageStoreError &e) {
        return fromImageStore(e);
    } catch (const PlatformError &e) {
        return fromPlatform(e);
    } catch (const std::exception &e) {
        return AppError::unknown(QString::fromUtf8(e.what()));
    } catch (const AppError &) {
        // Not one of the recognised errors: thrown without its wrapper.
        return AppError::unknown(QStringLiteral("The operation couldn't be completed. (AppError)"));
    } catch (...) {
        return AppError::unknown(kGenericDescription);
    }
}

AppError mapCurrent()
{
    // Outside a catch block current_exception() is null, which map answers with the generic
    // description.
    return map(std::current_exception());
}

} // namespace brelic::FirebaseErrorMapper
