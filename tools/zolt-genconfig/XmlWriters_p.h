#pragma once
// The configuration files of a generated machine, each as one text.
#include "Machine_p.h"

#include <string>

std::string configXml(const Machine &m);
// The survey file, or with extra the extra survey file.
std::string surveyXml(const Machine &m, bool extra);
// Only meaningful for the ring format.
std::string vacConfigXml(const Machine &m);
std::string eqpXml(const Machine &m);
