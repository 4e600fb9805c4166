(function () { const dispatch = window["__internal_unstable_listeners_function_id__"]; if (dispatch) dispatch({ event: '__TESSIK_EVENT__', payload: __TESSIK_PAYLOAD__ }, __TESSIK_IDS__); })();
