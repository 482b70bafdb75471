% A contact distance wider than the box cannot be cleared of gas: the call
% ends at the clearing bound with an error that names the inputs to change.

[inputs, names] = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{3} = 1;                   % threadc
inputs{13} = 300;                % ttotal
inputs{19} = zeros (1, 3);       % Particlevpar
inputs{20} = 0;                  % collisionguest
inputs{24} = ones (1, 20);       % few: 20 gas molecules in a box of about 65 A
inputs{7} = inputs{7}(1:20);     % m
inputs{31} = 1000;               % practdist: 1000 A

expect_quorvant_error (@() Quorvant_mex (inputs{:}), 1, "quorvant:contactNotCleared", {"practdist", "enldom"});
