#pragma once
// A form as it is made: the form's own constructor, then its creation
// handler. Every form is made through this, since only it can give the
// FormBase::Creation a form's constructor needs.
#include "widgets/FormBase.h"

#include <utility>

template <class Form>
class CreatedForm final : public Form {
public:
    template <class... Arguments>
    explicit CreatedForm(Arguments &&...arguments)
        : Form(FormBase::Creation(), std::forward<Arguments>(arguments)...)
    {
        static_cast<FormBase *>(this)->completeCreation();
    }
};
