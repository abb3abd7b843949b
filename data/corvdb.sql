-- Corvella local database: schema and the rows a new database must hold.
-- Moments are stored as text 'yyyy-MM-dd HH:mm:ss' in local time so they read
-- back unchanged and sort in time order.

CREATE TABLE user_mst (
    tel_grp   TEXT,
    tel_no    TEXT,
    user_id   TEXT NOT NULL UNIQUE,
    user_name TEXT,
    mail_id   TEXT,
    regi_date TEXT
);

CREATE TABLE grp_mst (
    grp_name  TEXT NOT NULL,
    user_id   TEXT NOT NULL,
    grp_desc  TEXT,
    regi_date TEXT,
    UNIQUE (user_id, grp_name)
);

CREATE TABLE cust_mst (
    user_id   TEXT NOT NULL,
    tel_grp   TEXT NOT NULL,
    tel_no    TEXT NOT NULL,
    cust_name TEXT,
    mail_id   TEXT,
    regi_date TEXT,
    UNIQUE (user_id, tel_grp, tel_no)
);

CREATE TABLE cust_grp_lst (
    user_id   TEXT NOT NULL,
    tel_grp   TEXT NOT NULL,
    tel_no    TEXT NOT NULL,
    grp_name  TEXT NOT NULL,
    cust_name TEXT,
    regi_date TEXT,
    UNIQUE (user_id, grp_name, tel_grp, tel_no)
);

CREATE TABLE memo_mst (
    user_id   TEXT NOT NULL,
    tel_grp   TEXT,
    tel_no    TEXT,
    memo_date TEXT,
    code_grp  TEXT,
    code_valu TEXT,
    regi_date TEXT,
    confirm   TEXT DEFAULT 'f'
);

CREATE TABLE code_mst (
    code_grp  TEXT NOT NULL,
    code_valu TEXT,
    user_id   TEXT,
    name      TEXT,
    regi_date TEXT
);

CREATE TABLE msg_mst (
    user_id      TEXT,
    grp_name     TEXT,
    tel_grp      TEXT,
    tel_no       TEXT,
    sender_no    TEXT,
    regi_date    TEXT,
    sms_ent_date TEXT,
    cust_name    TEXT,
    msg          TEXT,
    send_type    TEXT,
    send_flag    TEXT,
    recv_flag    TEXT,
    stat         TEXT,
    resv_time    TEXT,
    regi_time    TEXT,
    send_time    TEXT,
    send_no      INTEGER,
    START_AP     TEXT DEFAULT '-1',
    TRANS_NUM    INTEGER DEFAULT 0
);
CREATE INDEX msg_mst_send_no ON msg_mst (send_no);
CREATE INDEX msg_mst_user ON msg_mst (user_id, send_type);

CREATE TABLE imtc_mst (
    imtc_nm TEXT
);

CREATE TABLE imtc_lst (
    imtc_nm    TEXT,
    imtc_subnm TEXT,
    imtc_txt   TEXT
);

CREATE TABLE ver_mst (
    update_date TEXT,
    seq_no      INTEGER
);

-- Sending method: one row for the whole installation.
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date)
    VALUES ('200', '1', '', '인터넷으로 전송', '2026-12-01 00:00:00');

-- Receive-state labels shown in the sent list.
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('410', '0', '', '미전송', '2026-12-01 00:00:00');
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('410', '1', '', '전송성공', '2026-12-01 00:00:00');
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('410', '2', '', '전송실패', '2026-12-01 00:00:00');

-- Message-kind labels shown in the lists.
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('420', '0', '', '즉시', '2026-12-01 00:00:00');
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('420', '1', '', '예약', '2026-12-01 00:00:00');
INSERT INTO code_mst (code_grp, code_valu, user_id, name, regi_date) VALUES ('420', '2', '', '기념일', '2026-12-01 00:00:00');

-- Emoticon categories and texts offered by the emoticon picker.
INSERT INTO imtc_mst (imtc_nm) VALUES ('감사');
INSERT INTO imtc_mst (imtc_nm) VALUES ('축하');
INSERT INTO imtc_mst (imtc_nm) VALUES ('인사');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('감사', '고맙습니다', '늘 찾아주셔서 진심으로 감사드립니다 ^^');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('감사', '꽃 한 송이', '@}-->-- 감사의 마음을 담아 드립니다');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('축하', '생일 축하', '생일 축하드립니다! 행복한 하루 되세요 *^^*');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('축하', '케이크', '(^o^)/ 축하축하! 즐거운 날 되세요');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('인사', '새해 인사', '새해 복 많이 받으세요 (^_^)');
INSERT INTO imtc_lst (imtc_nm, imtc_subnm, imtc_txt) VALUES ('인사', '안부', '잘 지내시죠? 건강 조심하세요 ~');

-- Release date of the installed client.
INSERT INTO ver_mst (update_date, seq_no) VALUES ('2026-12-01 00:00:00', 1);
