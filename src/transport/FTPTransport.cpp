/*
 * Moves the profile, password and shared transfer control into the object; no request runs here.
 */
#include "transport/FTPTransport.h"

namespace corvane {

FTPTransport::FTPTransport(Profile profile, QString password, std::shared_ptr<TransferControl> control)
    : m_profile(std::move(profile)), m_password(std::move(password)), m_control(std::move(control))
{
}

} // namespace corvane
