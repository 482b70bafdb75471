% Argument counts and input checks of Quorvant_mex: each bad call fails with
% an identifier and a message that names what is wrong.

[inputs, names] = quorvant_inputs_from_json (fullfile (getenv ("QUORVANT_EXAMPLES"), "default.json"));
inputs{3} = 0;  % threadc: calls that pass the checks run no ion copy

call = @(varargin) Quorvant_mex (varargin{:});

expect_quorvant_error (@() call (inputs{1:52}), 1, "EMLRT:runTime:WrongNumberOfInputs", {"53", "Quorvant"});
expect_quorvant_error (@() call (inputs{:}, 0), 1, "EMLRT:runTime:WrongNumberOfInputs", {"53", "Quorvant"});
expect_quorvant_error (@() call (), 0, "EMLRT:runTime:WrongNumberOfInputs", {"53", "Quorvant"});
expect_quorvant_error (@() call (inputs{:}), 8, "EMLRT:runTime:TooManyOutputArguments", {"Quorvant"});

% input number, bad value, identifier, words the message must contain
cases = {
  21, complex(1, 2),     "Quorvant:input:complex",    {"'seed'", "complex"};
  21, single(1),         "Quorvant:input:wrongClass", {"'seed'", "single"};
  3,  int32(0),          "Quorvant:input:wrongClass", {"'threadc'", "int32"};
  7,  "abc",             "Quorvant:input:wrongClass", {"'m'", "char"};
  6,  sparse(300),       "Quorvant:input:wrongClass", {"'T'", "sparse"};
  19, zeros(257, 3),     "Quorvant:input:wrongSize",  {"'Particlevpar'", "257x3", "256x3"};
  19, zeros(2, 4),       "Quorvant:input:wrongSize",  {"'Particlevpar'", "2x4"};
  20, zeros(1, 257),     "Quorvant:input:wrongSize",  {"'collisionguest'", "1x257"};
  4,  zeros(1, 8),       "Quorvant:input:wrongSize",  {"'DATA_atomsr'", "1x8"};
  5,  eye(2),            "Quorvant:input:wrongSize",  {"'I_minvc'", "2x2", "3x3"};
  14, [0; 0; 0],         "Quorvant:input:wrongSize",  {"'center_of_mass'", "3x1"};
  16, zeros(2, 4),       "Quorvant:input:wrongSize",  {"'x_x'", "2x4"};
  24, ones(2, 3),        "Quorvant:input:wrongSize",  {"'few'", "2x3"};
  24, ones(1, 10001),    "Quorvant:input:wrongSize",  {"'few'", "1x10001"};
  26, [0, 0],            "Quorvant:input:wrongSize",  {"'firstfactor'", "1x2"};
  45, zeros(101, 1),     "Quorvant:input:wrongSize",  {"'Efieldmatrix'", "101x1"};
  53, [],                "Quorvant:input:wrongSize",  {"'velpotincrease'", "0x0"};
  1,  zeros(1, 1, 2),    "Quorvant:input:wrongSize",  {"'caller'", "1x1x2"};
};
for i = 1:rows (cases)
  bad = inputs;
  bad{cases{i, 1}} = cases{i, 2};
  expect_quorvant_error (@() call (bad{:}), 1, cases{i, 3}, cases{i, 4});
end

% Inputs are checked in input order: the first bad one is named.
bad = inputs;
bad{21} = single (1);
bad{19} = zeros (257, 3);
expect_quorvant_error (@() call (bad{:}), 1, "Quorvant:input:wrongSize", {"'Particlevpar'"});

% The largest admissible extents pass the checks.
good = inputs;
good{19} = zeros (256, 3);
good{20} = zeros (256, 256);
good{45} = zeros (100, 100);
good{16} = zeros (150000, 3);
[p, c] = call (good{:});
assert (size (p), [256, 3]);
assert (size (c), [256, 256]);

% After all these failures the module still runs normally.
p = call (inputs{:});
assert (isequal (p, inputs{19}));
disp ("argument checks passed");
