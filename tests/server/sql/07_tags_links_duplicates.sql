-- Tag usage, renaming and deleting; broken links; duplicates. All of them work on the
-- caller's own cards, and the ones that name a user accept only the caller.

do $$
begin
  perform test.make_user('alice');
  perform test.make_user('bob');

  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('A'), test.uid('alice'), 'Alice''s');
  insert into public.collection_collaborators (collection_id, user_id, role)
  values (test.uid('A'), test.uid('bob'), 'editor');
  insert into public.bookmarks (id, user_id, collection_id, url, tags, deleted_at) values
    (test.uid('c1'), test.uid('alice'), null, 'https://1.example/', '{dev,news}', null),
    (test.uid('c2'), test.uid('alice'), test.uid('A'), 'https://2.example/', '{dev}', null),
    (test.uid('c3'), test.uid('alice'), null, 'https://3.example/', '{Dev,misc}', null),
    (test.uid('c4'), test.uid('alice'), null, 'https://4.example/', '{dev,old}', now()),
    (test.uid('c5'), test.uid('alice'), null, 'https://5.example/', '{a,dev,b,news}', null),
    (test.uid('b1'), test.uid('bob'), test.uid('A'), 'https://b.example/', '{dev}', null);
end
$$;

do $$
declare
  usage text;
begin
  perform test.act_as('alice');
  select string_agg(tag || '=' || count, ' ' order by ord) into usage
    from public.get_user_tags(test.uid('alice')) with ordinality as t (tag, count, ord);
  perform test.eq(usage, 'dev=3 news=2 a=1 b=1 Dev=1 misc=1',
                  'tag usage over live own cards, most used first');

  perform test.fails(format('select * from public.get_user_tags(%L)', test.uid('bob')),
                     '42501', 'reading someone else''s tags');
  perform test.fails('select * from public.get_user_tags(null)', '42501', 'tags of nobody');
  perform test.fails(format('select public.rename_tag(%L, ''dev'', ''x'')', test.uid('bob')),
                     '42501', 'renaming someone else''s tag');
  perform test.fails(format('select public.delete_tag(%L, ''dev'')', test.uid('bob')),
                     '42501', 'deleting someone else''s tag');
  perform test.fails(format('select public.rename_tag(%L, ''dev'', ''  '')', test.uid('alice')),
                     '22023', 'renaming to blanks');

  perform test.act_anon();
  perform test.fails(format('select * from public.get_user_tags(%L)', test.uid('alice')),
                     '42501', 'anon reads tags');
end
$$;

-- Renaming merges into an existing tag at the first place either had; trashed cards
-- follow, other users' cards do not; case matters.
do $$
begin
  perform test.act_as('alice');
  perform public.rename_tag(test.uid('alice'), 'dev', ' news ');
  perform test.act_admin();
  perform test.eq(
    (select string_agg(array_to_string(tags, '/'), ' ' order by url) from public.bookmarks
      where user_id in (test.uid('alice'), test.uid('bob'))),
    'news news Dev/misc news/old a/news/b dev', 'tags after a rename');

  perform test.act_as('alice');
  perform public.delete_tag(test.uid('alice'), 'news');
  perform test.act_admin();
  perform test.eq(
    (select string_agg(array_to_string(tags, '/'), ' ' order by url) from public.bookmarks
      where user_id in (test.uid('alice'), test.uid('bob'))),
    '  Dev/misc old a/b dev', 'tags after a delete');
end
$$;

-- Broken links by check mode, most recently checked first; own live cards only.
do $$
declare
  c record;
begin
  perform test.act_admin();
  insert into public.bookmarks (user_id, url, http_status, last_checked_at, deleted_at) values
    (test.uid('alice'), 'https://ok/', 200, '2025-01-01T10:00:00', null),
    (test.uid('alice'), 'https://gone/', 404, '2025-01-01T10:01:00', null),
    (test.uid('alice'), 'https://removed/', 410, '2025-01-01T10:02:00', null),
    (test.uid('alice'), 'https://error/', 500, '2025-01-01T10:03:00', null),
    (test.uid('alice'), 'https://silent/', 0, '2025-01-01T10:04:00', null),
    (test.uid('alice'), 'https://unchecked/', null, null, null),
    (test.uid('alice'), 'https://trashed/', 404, '2025-01-01T10:05:00', now()),
    (test.uid('bob'), 'https://bobs/', 404, '2025-01-01T10:06:00', null);

  perform test.act_as('alice');
  for c in
    select * from (values
      ('basic', 'removed gone'),
      ('standard', 'error removed gone'),
      ('strict', 'silent error removed gone'),
      ('something else', 'error removed gone')) as v (mode, hosts)
  loop
    perform test.eq(
      (select string_agg(domain, ' ') from public.get_broken_bookmarks(test.uid('alice'), c.mode)),
      c.hosts, 'broken links in mode ' || c.mode);
  end loop;
  perform test.fails(format('select * from public.get_broken_bookmarks(%L, ''basic'')', test.uid('bob')),
                     '42501', 'someone else''s broken links');
end
$$;

-- Duplicates: own live cards with the same address (surrounding blanks aside), oldest
-- first, biggest group first; empty addresses (notes) are no duplicates.
do $$
begin
  perform test.act_admin();
  insert into public.bookmarks (id, user_id, url, created_at, deleted_at) values
    (test.uid('d-new'), test.uid('alice'), 'https://dup.example/', '2025-03-01Z', null),
    (test.uid('d-old'), test.uid('alice'), ' https://dup.example/ ', '2025-01-01Z', null),
    (test.uid('d-mid'), test.uid('alice'), 'https://dup.example/', '2025-02-01Z', null),
    (test.uid('d-trash'), test.uid('alice'), 'https://dup.example/', '2024-01-01Z', now()),
    (test.uid('o-1'), test.uid('alice'), 'https://other.example/', '2025-01-01Z', null),
    (test.uid('o-2'), test.uid('alice'), 'https://other.example/', '2025-01-02Z', null),
    (test.uid('n-1'), test.uid('alice'), '', '2025-01-01Z', null),
    (test.uid('n-2'), test.uid('alice'), '', '2025-01-02Z', null),
    (test.uid('b-dup'), test.uid('bob'), 'https://dup.example/', '2020-01-01Z', null);

  perform test.act_as('alice');
  perform test.eq(
    (select json_agg(json_build_object('url', d.url, 'bookmark_ids', d.bookmark_ids))::text
       from public.find_duplicate_bookmarks() as d),
    json_build_array(
      json_build_object('url', 'https://dup.example/',
                        'bookmark_ids', array[test.uid('d-old'), test.uid('d-mid'), test.uid('d-new')]),
      json_build_object('url', 'https://other.example/',
                        'bookmark_ids', array[test.uid('o-1'), test.uid('o-2')]))::text,
    'duplicate groups');

  perform test.act_anon();
  perform test.fails('select * from public.find_duplicate_bookmarks()', '42501', 'anon looks for duplicates');
end
$$;

-- A member of a shared collection sees neither the owner's broken links nor the owner's
-- duplicates there, and the owner does not see the member's cards in the owner's collection.
do $$
begin
  perform test.act_admin();
  insert into public.bookmarks (id, user_id, collection_id, url, http_status, created_at) values
    (test.uid('s-a1'), test.uid('alice'), test.uid('A'), 'https://shared-dup.example/', 404, '2025-01-01Z'),
    (test.uid('s-a2'), test.uid('alice'), test.uid('A'), 'https://shared-dup.example/', 404, '2025-01-02Z'),
    (test.uid('s-b1'), test.uid('bob'), test.uid('A'), 'https://bob-dup.example/', 410, '2025-01-01Z'),
    (test.uid('s-b2'), test.uid('bob'), test.uid('A'), 'https://bob-dup.example/', 410, '2025-01-02Z');

  perform test.act_as('bob');
  perform test.eq(
    (select count(*)::int from public.get_broken_bookmarks(test.uid('bob'), 'strict')
      where id in (test.uid('s-a1'), test.uid('s-a2'))), 0, 'a member sees no broken links of the owner');
  perform test.eq(
    (select string_agg(d.url, ' ') from public.find_duplicate_bookmarks() as d),
    'https://bob-dup.example/', 'a member''s duplicates are the member''s own');

  perform test.act_as('alice');
  perform test.eq(
    (select count(*)::int from public.get_broken_bookmarks(test.uid('alice'), 'strict')
      where id in (test.uid('s-b1'), test.uid('s-b2'))), 0, 'the owner sees no broken links of a member');
  perform test.eq(
    (select count(*)::int from public.find_duplicate_bookmarks() as d
      where d.url = 'https://bob-dup.example/'), 0, 'the owner sees no duplicates of a member');
end
$$;
