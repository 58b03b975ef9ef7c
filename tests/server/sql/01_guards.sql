-- Rules every table and procedure must follow, so that a later migration that forgets
-- one is caught here.

do $$
declare
  missing text;
begin
  -- Row-level security on every application table.
  select string_agg(c.relname, ', ') into missing
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
   where n.nspname = 'public' and c.relkind = 'r' and not c.relrowsecurity;
  perform test.ok(missing is null, 'tables without row-level security: ' || missing);

  -- Security-definer functions pin their search_path.
  select string_agg(n.nspname || '.' || p.proname, ', ') into missing
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
   where n.nspname in ('public', 'private', 'storage')
     and p.prosecdef
     and not exists (select 1 from unnest(p.proconfig) s where s like 'search_path=%');
  perform test.ok(missing is null, 'definer functions without search_path: ' || missing);

  -- The anonymous role may run exactly two procedures...
  select string_agg(p.proname, ', ' order by p.proname) into missing
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
   where n.nspname = 'public' and has_function_privilege('anon', p.oid, 'execute');
  perform test.eq(missing, 'get_invite_info, get_public_collection', 'procedures open to anon');

  -- ...and no table.
  select string_agg(c.relname, ', ') into missing
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
   where n.nspname = 'public' and c.relkind = 'r'
     and (has_table_privilege('anon', c.oid, 'select') or has_table_privilege('anon', c.oid, 'insert')
          or has_table_privilege('anon', c.oid, 'update') or has_table_privilege('anon', c.oid, 'delete'));
  perform test.ok(missing is null, 'tables open to anon: ' || missing);

  -- Every procedure the client calls exists and the signed-in role may run it.
  select string_agg(f, ', ') into missing
    from unnest(array[
      'soft_delete_bookmarks(uuid[])', 'restore_bookmarks(uuid[])',
      'permanent_delete_bookmarks(uuid[])', 'empty_trash()', 'find_duplicate_bookmarks()',
      'bulk_move_bookmarks(uuid[],uuid)', 'bulk_add_tags(uuid[],text[])',
      'append_tags_to_bookmarks(uuid[],text[])', 'bulk_set_favorite(uuid[],boolean)',
      'reorder_bookmarks(uuid[])', 'search_bookmarks(text)', 'get_broken_bookmarks(uuid,text)',
      'get_user_tags(uuid)', 'rename_tag(uuid,text,text)', 'delete_tag(uuid,text)',
      'make_collection_public(uuid)', 'make_collection_private(uuid)',
      'get_public_collection(text)', 'list_collaborators(uuid)',
      'invite_collaborator(uuid,text,text)', 'remove_collaborator(uuid,uuid)',
      'create_invite_link(uuid,text,integer)', 'get_invite_info(text)', 'accept_invite(text)',
      'leave_collaboration(uuid)', 'get_shared_with_me()']) as f
   where to_regprocedure('public.' || f) is null
      or not has_function_privilege('authenticated', to_regprocedure('public.' || f), 'execute');
  perform test.ok(missing is null, 'procedures missing or closed to signed-in users: ' || missing);

  -- The argument names the client sends.
  perform test.eq(
    (select string_agg(array_to_string(p.proargnames, ','), ' | ' order by p.proname)
       from pg_proc p join pg_namespace n on n.oid = p.pronamespace
      where n.nspname = 'public'
        and p.proname in ('bulk_move_bookmarks', 'create_invite_link', 'make_collection_public',
                          'rename_tag', 'bulk_set_favorite')),
    'bookmark_ids,target_collection_id | bookmark_ids,favorite | '
      || 'p_collection_id,p_role,p_ttl_days | collection_id | user_uuid,old_tag,new_tag',
    'argument names');
end
$$;
